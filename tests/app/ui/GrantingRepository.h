// A repository client that grants every request, registered while it lives: the program's own
// client is never connected. The program registers its client at start, so this one is made
// after the program has started.
#pragma once

#include <cstdint>

#include "model/files/LinkedDocumentsSeams.h"

namespace zarn {

class GrantingRepository final : public ILinkRepository {
 public:
  GrantingRepository() : previous_(SetLinkRepository(this)) {}
  ~GrantingRepository() override { SetLinkRepository(previous_); }
  GrantingRepository(const GrantingRepository&) = delete;
  GrantingRepository& operator=(const GrantingRepository&) = delete;

  error_t SendDocument(CLinkRecord&, bool) override { return ERR_NONE; }
  error_t Publish(CLinkRecord&) override { return ERR_NONE; }
  error_t OpenForEdit(CLinkRecord&, bool& readOnly, bool& newer) override {
    readOnly = false;
    newer = newerOnServer;
    return ERR_NONE;
  }
  void ReturnEditLock(const CReferenceKey&) override { ++returned; }
  void ReleaseProject(std::uint32_t) override {}
  error_t DeleteProject(CLinkRecord&) override {
    ++deletes;
    return ERR_NONE;
  }
  void CloseDocument(CLinkRecord&) override {}

  int deletes = 0;
  int returned = 0;  // edit locks given back
  // Reports a newer version on the server with every lock, so that an upgrade reads the
  // project's file again.
  bool newerOnServer = false;

 private:
  ILinkRepository* previous_;
};

}  // namespace zarn
