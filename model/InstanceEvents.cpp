// Instance events: running a handler with the instance as context, and telling the referring
// relationships of changes and deletion.
#include "model/Instance.h"

#include <new>

#include "platform/UserInterface.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

int CInstance::FireEvent(const std::string& handler) {
  if (handler.empty()) return 0;
  CScriptInterpreter* interpreter = GetMetaModelInterpreter();
  CScriptProgram* program = GetMetaModelProgram();
  if (interpreter == nullptr || program == nullptr) return ERR_EXCEPTION;
  // The text may belong to a type setting that the handler itself changes.
  const std::string text = handler;
  CWaitCursorScope waitCursor;

  void* savedAbsoluteRoot = nullptr;
  void* savedThis = nullptr;
  void* savedRoot = nullptr;
  error_t error =
      interpreter->GetContextVariables(*program, savedAbsoluteRoot, savedThis, savedRoot);
  if (error != ERR_NONE) return error;

  CInstance* document = GetEnclosingDocument();
  CInstance* home = document ? document->GetHomeDocument() : this;
  int result = interpreter->SetContextVariables(*program, home, this, document);
  // Without its own context the handler would act on whatever the last run left there.
  if (result == ERR_NONE)
    result = interpreter->RunEventScript(text.c_str(), *program, kEventHandlerName);

  error = interpreter->SetContextVariables(*program, savedAbsoluteRoot, savedThis, savedRoot);
  if (error != ERR_NONE) ShowScriptError(error, nullptr, 0, MB_ICONEXCLAMATION);
  // A handler that ended normally with a non-zero error_code has succeeded.
  return result > 1000 ? 0 : result;
}

namespace {

// One notification of an instance: while any runs, deleting the instance is deferred; the end
// of the last one frees it, so the scope's end must be the notifying function's last step.
template <class EndNotification>
class NotificationScope {
 public:
  NotificationScope(int& notifying, EndNotification end) : end_(end) { ++notifying; }
  ~NotificationScope() { end_(); }
  NotificationScope(const NotificationScope&) = delete;
  NotificationScope& operator=(const NotificationScope&) = delete;

 private:
  EndNotification end_;
};

}  // namespace

int CInstance::NotifyChanged() {
  if (busy_) return 1;
  ++version_;
  busy_ = 1;
  NotificationScope scope(notifying_, [this] {
    busy_ = 0;
    EndNotification();
  });
  FireEvent(metaType_->GetOnUpdate());
  if (referrers_ != nullptr) referrers_->NotifyChanged();
  return 0;
}

void CInstance::NotifyDeleted() {
  deleted_ = 1;
  NotificationScope scope(notifying_, [this] { EndNotification(); });
  if (referrers_ != nullptr) referrers_->NotifyDeleted();
}

bool CInstance::AddReferrer(CInstance* relationship) {
  try {
    if (referrers_ == nullptr) referrers_ = std::make_unique<CObjectRefSet>();
    if (referrers_->Add(relationship) == nullptr) referrers_->Activate(relationship);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CInstance::RemoveReferrer(CInstance* relationship) {
  if (referrers_ != nullptr) referrers_->Deactivate(relationship);
}

const CObjectRefSet& CInstance::GetReferrers() const {
  static const CObjectRefSet none;
  return referrers_ != nullptr ? *referrers_ : none;
}

}  // namespace zarn
