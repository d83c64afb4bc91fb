// The counted text buffer: every block is freshly allocated, zeroed and NUL-terminated.

#include "base/TextBuffer.h"

#include <cstring>
#include <new>

#include "base/zARNPLError.h"

namespace zarn {
namespace {

char* DefaultAllocate(std::size_t bytes) { return new (std::nothrow) char[bytes]; }

TextBlockAllocator g_allocate = DefaultAllocate;

// The empty text a buffer falls back to when it has no block of its own; never written.
char g_empty[1] = {'\0'};

}  // namespace

TextBlockAllocator SetTextBlockAllocator(TextBlockAllocator allocator) {
  TextBlockAllocator previous = g_allocate;
  g_allocate = allocator ? allocator : DefaultAllocate;
  return previous;
}

// The empty text needs no block of its own, so constructing a buffer (and with it the
// exception that reports a failed allocation) never fails.
CTextBuffer::CTextBuffer() : characters_(g_empty), length_(0) {}

CTextBuffer::CTextBuffer(const CTextBuffer& other) : CTextBuffer() {
  // Every byte of the other's block, NULs inside it included.
  Replace(other.length_, other.characters_, other.length_);
}

CTextBuffer& CTextBuffer::operator=(const CTextBuffer& other) {
  if (this != &other) Replace(other.length_, other.characters_, other.length_);
  return *this;
}

CTextBuffer::~CTextBuffer() { Free(); }

void CTextBuffer::AssignText(const char* text) {
  if (text == nullptr) text = "";
  const std::size_t n = std::strlen(text);
  if (n > UINT32_MAX) {
    Free();
    throw CzARNPLError(ERR_CREATION);
  }
  Replace(static_cast<std::uint32_t>(n), text, n);
}

void CTextBuffer::AssignBytes(std::uint32_t n, const char* text) {
  if (text == nullptr) text = "";
  Replace(n, text, strnlen(text, n));
}

CTextBuffer& CTextBuffer::Assign(const char* text) {
  AssignText(text);
  return *this;
}

char* CTextBuffer::Resize(std::uint32_t n) {
  Replace(n, "", 0);
  return characters_;
}

// The new block is filled before the old one goes, so a source inside this buffer stays valid.
void CTextBuffer::Replace(std::uint32_t n, const char* source, std::size_t count) {
  char* block = g_empty;
  if (n > 0) {
    block = g_allocate(static_cast<std::size_t>(n) + 1);
    if (block == nullptr) {
      Free();
      throw CzARNPLError(ERR_CREATION);
    }
    std::memcpy(block, source, count);
    std::memset(block + count, 0, static_cast<std::size_t>(n) + 1 - count);
  }
  Free();
  characters_ = block;
  length_ = n;
}

void CTextBuffer::Free() {
  if (characters_ != g_empty) delete[] characters_;
  characters_ = g_empty;
  length_ = 0;
}

}  // namespace zarn
