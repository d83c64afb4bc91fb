// The clipboard as the core uses it: one data source per copy, holding formats named by text
// (our registered record format, the enhanced-metafile picture) with their exact bytes, and
// reading one format back. The window layer registers the desktop's clipboard; until then (core
// tests, a program without a display) a clipboard inside the process answers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarn {

// The format of the diagram view's record.
inline constexpr const char* kDiagramClipboardFormat = "CF_ZARN_OSTRAVINE";
// An enhanced metafile picture.
inline constexpr const char* kMetafileClipboardFormat = "image/emf";

// What one copy offers, format by format.
class CClipboardSource {
 public:
  void SetData(const std::string& format, std::vector<unsigned char> bytes) {
    formats_[format] = std::move(bytes);
  }
  bool HasFormat(const std::string& format) const { return formats_.count(format) != 0; }
  const std::map<std::string, std::vector<unsigned char>>& GetFormats() const { return formats_; }

 private:
  std::map<std::string, std::vector<unsigned char>> formats_;
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // Replaces what the clipboard holds with source's formats, all at once.
  virtual void SetSource(const CClipboardSource& source) = 0;
  // Whether the clipboard holds format; cheap enough for every command update.
  virtual bool IsFormatAvailable(const std::string& format) = 0;
  // The bytes of format; none when the clipboard does not hold it.
  virtual std::optional<std::vector<unsigned char>> GetData(const std::string& format) = 0;
};

// A clipboard of this process only: what was set last.
class CProcessClipboard final : public IClipboard {
 public:
  void SetSource(const CClipboardSource& source) override { source_ = source; }
  bool IsFormatAvailable(const std::string& format) override { return source_.HasFormat(format); }
  std::optional<std::vector<unsigned char>> GetData(const std::string& format) override;
  void Clear() { source_ = {}; }

 private:
  CClipboardSource source_;
};

// The registered clipboard, or the process's own.
IClipboard& Clipboard();
// Registers clipboard (not owned; null restores the process's own); returns the previous one.
IClipboard* SetClipboard(IClipboard* clipboard);

}  // namespace zarn
