// Picture decoding through stb_image, gated by the signatures of the formats we accept.
#include "platform/PictureLoader.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/DibFormat.h"

namespace zarn {
namespace {

bool StartsWith(const std::vector<unsigned char>& bytes, const char* signature, std::size_t n) {
  return bytes.size() >= n && std::memcmp(bytes.data(), signature, n) == 0;
}

// stb_image reads more formats than these; a file of any other kind is refused as the
// system's picture loader would refuse it.
bool IsDecodedFormat(const std::vector<unsigned char>& bytes) {
  return StartsWith(bytes, "\xFF\xD8\xFF", 3) || StartsWith(bytes, "GIF87a", 6) ||
         StartsWith(bytes, "GIF89a", 6) || StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8);
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::uint8_t OverWhite(unsigned value, unsigned alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

void WriteBmp24(const stbi_uc* rgba, int width, int height, std::vector<unsigned char>& bmp) {
  DibInfo info;
  info.header.biSize = kDibHeaderSize;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 24;
  const std::uint64_t stride = DibStride(width, 24);
  const std::uint64_t imageSize = stride * static_cast<std::uint64_t>(height);
  const std::vector<unsigned char> infoBytes = StoreDibInfo(info);
  bmp.assign(kBmpFileHeaderSize + infoBytes.size() + imageSize, 0);
  StoreBmpFileHeader(0, static_cast<std::uint32_t>(imageSize), bmp.data());
  std::memcpy(bmp.data() + kBmpFileHeaderSize, infoBytes.data(), infoBytes.size());
  unsigned char* bits = bmp.data() + kBmpFileHeaderSize + infoBytes.size();
  for (int y = 0; y < height; ++y) {
    // Bottom-up: the picture's last row is stored first.
    const stbi_uc* in = rgba + static_cast<std::size_t>(height - 1 - y) * width * 4;
    unsigned char* out = bits + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = OverWhite(in[2], in[3]);
      out[1] = OverWhite(in[1], in[3]);
      out[2] = OverWhite(in[0], in[3]);
    }
  }
}

}  // namespace

bool LoadPictureAsBmp(std::vector<unsigned char> bytes, std::vector<unsigned char>& bmp) {
  bmp.clear();
  if (StartsWith(bytes, "BM", 2)) {
    bmp = std::move(bytes);
    return true;
  }
  if (!IsDecodedFormat(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is checked before anything is decoded, so a small file cannot claim a huge picture.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) return false;
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxDibPixels) {
    return false;
  }
  std::unique_ptr<stbi_uc, StbFree> rgba(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
  if (!rgba || width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxDibPixels) {
    return false;
  }
  WriteBmp24(rgba.get(), width, height, bmp);
  return true;
}

}  // namespace zarn
