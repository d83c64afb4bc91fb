// A text file opened by a script. The script program owns it from open to close.
#pragma once

namespace zarn {

class IOpenFile {
 public:
  virtual ~IOpenFile() = default;
  virtual bool IsForReading() const = 0;
  // Flushes what is buffered and closes the file; never throws. Idempotent.
  virtual void Close() = 0;
};

}  // namespace zarn
