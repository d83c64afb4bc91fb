// CTextBuffer: the counted, NUL-terminated text that error exceptions carry and that the
// socket layer reads received strings into.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

// An owned block of length + 1 bytes whose last byte is NUL. It always holds a valid text:
// when an allocation fails it falls back to the empty text before raising 85.
class CTextBuffer {
 public:
  CTextBuffer();
  CTextBuffer(const CTextBuffer& other);
  CTextBuffer& operator=(const CTextBuffer& other);
  virtual ~CTextBuffer();

  // Replaces the text by a copy of the NUL-terminated `text` (null counts as empty).
  void AssignText(const char* text);
  // Replaces the text by `n` bytes: those of `text` up to its NUL or its n-th byte, whichever
  // comes first, then zeros. Never reads more than n bytes of `text`.
  void AssignBytes(std::uint32_t n, const char* text);
  CTextBuffer& Assign(const char* text);
  // Replaces the text by n zero bytes and returns them for the caller to fill.
  char* Resize(std::uint32_t n);

  const char* Text() const { return characters_; }
  std::uint32_t Length() const { return length_; }

 private:
  // Installs a new text of n bytes: `count` bytes of `source`, then zeros up to the NUL.
  // On a failed allocation leaves the empty text and throws 85.
  void Replace(std::uint32_t n, const char* source, std::size_t count);
  void Free();

  char* characters_;
  std::uint32_t length_;
};

// Where the buffer's blocks come from (blocks are released with delete[]); tests install one
// that fails. Null restores the default. Returns the previous one.
using TextBlockAllocator = char* (*)(std::size_t bytes);
TextBlockAllocator SetTextBlockAllocator(TextBlockAllocator allocator);

}  // namespace zarn
