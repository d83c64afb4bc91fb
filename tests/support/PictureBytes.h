// Tiny JPEG, PNG and GIF files made in tests from 0xRRGGBB pixels, top row first.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::testing {

// Turns small pixel lists into complete image files held in memory. MakePng and MakeJpeg flatten
// the pixels to red, green, blue bytes with Rgb and let stb_image_write encode them, its output
// arriving through Append. MakeGif writes the format itself, packing 9-bit codes into sub-blocks
// for each frame.
inline std::vector<unsigned char> Rgb(const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> rgb;
  for (std::uint32_t p : pixels) {
    rgb.push_back(static_cast<unsigned char>(p >> 16));
    rgb.push_back(static_cast<unsigned char>(p >> 8));
    rgb.push_back(static_cast<unsigned char>(p));
  }
  return rgb;
}

// The encoder may call this several times for one image, so each piece goes on the end of the
// vector that context points to.
inline void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

inline std::vector<unsigned char> MakePng(int width, int height,
                                          const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> out;
  const std::vector<unsigned char> rgb = Rgb(pixels);
  // The last argument is the row stride in bytes, with no padding between rows. pixels must hold
  // at least width * height entries, since the encoder reads that many.
  stbi_write_png_to_func(Append, &out, width, height, 3, rgb.data(), width * 3);
  return out;
}

inline std::vector<unsigned char> MakeJpeg(int width, int height,
                                           const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> out;
  const std::vector<unsigned char> rgb = Rgb(pixels);
  // Even at quality 100 JPEG is lossy, so decoded colours may differ slightly from pixels.
  stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb.data(), 100);
  return out;
}

// A GIF of one frame whose colours are the table's indexes. The code stays 9 bits wide: a
// clear code comes before the table would grow past it.
inline std::vector<unsigned char> MakeGif(int width, int height,
                                          const std::vector<std::uint32_t>& table,
                                          const std::vector<std::uint8_t>& indexes,
                                          int frames = 1) {
  std::vector<unsigned char> out;
  out.reserve(1024 + 2 * indexes.size() * static_cast<std::size_t>(frames));
  // GIF stores 16-bit numbers low byte first: 300 goes out as 0x2C, 0x01.
  auto put16 = [&](int v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  const std::string signature = "GIF89a";
  out.insert(out.end(), signature.begin(), signature.end());
  put16(width);
  put16(height);
  out.push_back(0xF7);  // a global table of 256 entries
  out.push_back(0);
  out.push_back(0);
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter table is filled up with black.
    const std::uint32_t c = i < static_cast<int>(table.size()) ? table[i] : 0;
    out.push_back(static_cast<unsigned char>(c >> 16));
    out.push_back(static_cast<unsigned char>(c >> 8));
    out.push_back(static_cast<unsigned char>(c));
  }
  for (int frame = 0; frame < frames; ++frame) {
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.push_back(0);
    out.push_back(8);  // minimum code size
    std::vector<unsigned char> codes;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto code = [&](int value) {
      // Codes are packed from the low bit up. At most 7 bits wait from the code before, so 16 bits
      // are the most the buffer holds.
      buffer |= static_cast<std::uint32_t>(value) << bits;
      bits += 9;
      while (bits >= 8) {
        codes.push_back(static_cast<unsigned char>(buffer));
        buffer >>= 8;
        bits -= 8;
      }
    };
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      // A reader adds an entry for each code after the first, starting at 258. 200 pixels take it
      // to 456, below the 512 where codes would widen to 10 bits.
      if (i % 200 == 0) code(256);
      // Later frames are drawn in colour 1 so that a reader that takes them shows it.
      code(frame == 0 ? indexes[i] : 1);
    }
    code(257);
    if (bits > 0) codes.push_back(static_cast<unsigned char>(buffer));
    // Each sub-block starts with a one-byte length, so 600 bytes go out as 255, 255 and 90. The
    // zero after the loop ends the frame's data.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), codes.begin() + static_cast<long>(at),
                 codes.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace zarn::testing
