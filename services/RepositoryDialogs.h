// The repository client's three dialogs as state and handlers, apart from their widgets: the
// open-project dialog, the project properties dialog and the locked-project dialog. The
// first two send their own requests over the client's connection; a window shows the state
// and forwards its controls' notifications to the handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ReferenceKey.h"
#include "platform/DC.h"

namespace zarn {

class CDC;
class CDib;
class CRARemoteConnection;

struct RepositoryComboItem {
  std::string text;
  std::int32_t data = 0;
};

// A combo box: its items and the selected index (-1 for none).
struct RepositoryCombo {
  std::vector<RepositoryComboItem> items;
  int selected = -1;

  void Reset(std::string text, std::int32_t data);
  void Add(std::string text, std::int32_t data) { items.push_back({std::move(text), data}); }
  const RepositoryComboItem* Selected() const;
};

// Resource 184.
class COpenProjectDialog {
 public:
  static constexpr int kProjectListId = 1026;
  static constexpr int kTypeComboId = 1023;
  static constexpr int kOwnerComboId = 1025;
  static constexpr int kVersionComboId = 1024;
  static constexpr int kReadOnlyId = 1021;

  struct Row {
    std::string name;
    std::string owner;
    std::uint32_t projectId = 0;
  };

  COpenProjectDialog(CRARemoteConnection* connection, std::string userName, std::int32_t userId,
                     bool linkMode);

  // 1 when both lists were read, else 0; the dialog is usable either way.
  int OnInitDialog();
  void OnVersionDropDown() { LoadVersions(); }
  void OnVersionSelected(int index);
  void OnRowSelected(int row);
  void OnTypeSelected(int index);
  void OnOwnerSelected(int index);
  void OnReadOnlyToggled(bool checked) { readOnlyChecked_ = checked; }
  // True when the dialog closes with OK (a double click in the list is the same).
  bool OnOk();

  void LoadProjectList(const std::string& typeFilter, std::int32_t ownerFilter);
  void LoadVersions();

  // --- What the window shows
  const std::string& Caption() const { return caption_; }
  const std::string& OkText() const { return okText_; }
  bool IsReadOnlyVisible() const { return !linkMode_; }
  bool IsReadOnlyChecked() const { return readOnlyChecked_; }
  bool IsReadOnlyEnabled() const { return readOnlyEnabled_; }
  const std::vector<Row>& Rows() const { return rows_; }
  int SelectedRow() const { return selectedRow_; }
  const RepositoryCombo& TypeCombo() const { return types_; }
  const RepositoryCombo& OwnerCombo() const { return owners_; }
  const RepositoryCombo& VersionCombo() const { return versions_; }

  // --- The choice, after OK
  std::uint32_t GetProjectId() const { return projectId_; }
  const std::string& GetProjectName() const { return projectName_; }
  const std::string& GetProjectType() const { return projectType_; }
  const std::string& GetRootTypeName() const { return rootTypeName_; }
  std::uint32_t GetVersionId() const { return versionId_; }
  bool IsEdit() const { return edit_; }
  bool IsChosen() const { return chosen_; }

 private:
  // Versions stale, only the working version listed and selected, "Read Only Access" free.
  void ResetVersionChoice();
  void ReloadAfterFilterChange();

  CRARemoteConnection* connection_;
  std::string userName_;
  std::int32_t userId_;
  bool linkMode_;
  std::int32_t ownerFilter_ = 0;
  bool versionsStale_ = true;

  std::string caption_ = "Open Existing Project";
  std::string okText_ = "Open";
  bool readOnlyChecked_ = false;
  bool readOnlyEnabled_ = true;
  std::vector<Row> rows_;
  int selectedRow_ = -1;
  RepositoryCombo types_;
  RepositoryCombo owners_;
  RepositoryCombo versions_;

  std::uint32_t projectId_ = 0;
  std::string projectName_;
  std::string projectType_;
  std::string rootTypeName_;
  std::uint32_t versionId_ = 0;
  bool edit_ = false;
  bool chosen_ = false;
};

// Resource 190.
class CProjectPropertiesDialog {
 public:
  static constexpr int kNameId = 1048;
  static constexpr int kGroupComboId = 1049;
  // The radio buttons of each row, left to right under "None", "Read", "Read/Write" and
  // "Read/Write/Delete"; the owner row has no "None" (0).
  static constexpr int kOwnerRow[4] = {0, 1071, 1072, 1075};
  static constexpr int kGroupRow[4] = {1079, 1080, 1081, 1082};
  static constexpr int kPublicRow[4] = {1083, 1084, 1085, 1086};

  CProjectPropertiesDialog(CRARemoteConnection* connection, std::int32_t userId,
                           const CReferenceKey& key);

  // 1 when the project's permissions and the groups were read, else 0.
  int OnInitDialog();
  void OnGroupSelected(int index) { groups_.selected = index; }
  // Checks button id, unchecking the others of its row.
  void Check(int id);
  // True when the dialog closes with OK; false when it closes as cancelled.
  bool OnOk();

  bool IsChecked(int id) const;
  // The work group and the radio buttons can be changed only by the project's owner.
  bool IsEditable() const { return ownerId_ == static_cast<std::uint32_t>(userId_); }
  const std::string& GetProjectName() const { return projectName_; }
  const RepositoryCombo& GroupCombo() const { return groups_; }

  std::int32_t GetGroupId() const { return static_cast<std::int32_t>(groupId_); }
  std::uint8_t GetOwnerPermissions() const { return ownerPermissions_; }
  std::uint8_t GetGroupPermissions() const { return groupPermissions_; }
  std::uint8_t GetPublicPermissions() const { return publicPermissions_; }

 private:
  CRARemoteConnection* connection_;
  std::int32_t userId_;
  CReferenceKey key_;
  std::string projectName_;
  std::uint32_t ownerId_ = 0;
  std::uint32_t groupId_ = 0;
  std::uint8_t ownerPermissions_ = 0;
  std::uint8_t groupPermissions_ = 0;
  std::uint8_t publicPermissions_ = 0;
  RepositoryCombo groups_;
  // The checked column of the owner, group and public rows (-1: none).
  int checked_[3] = {-1, -1, -1};
};

// Resource 189.
class CProjectLockedDialog {
 public:
  static constexpr int kPictureId = 1031;
  static constexpr int kHolderId = 1032;

  CProjectLockedDialog(CDib* picture, std::string title, std::string holder, bool okOnly);

  const std::string& Caption() const { return title_; }
  const std::string& Holder() const { return holder_; }
  bool IsOkOnly() const { return okOnly_; }
  const char* YesText() const { return okOnly_ ? "OK" : "Yes"; }
  // "No" and "Open In Read-Only Mode ?" show only when the user may choose.
  bool IsChoiceVisible() const { return !okOnly_; }
  bool IsUnableToLockVisible() const { return okOnly_; }
  bool HasImage() const;
  bool IsNoImageVisible() const { return !HasImage(); }
  // The picture stretched over the frame's client rectangle; nothing without one.
  bool PaintPicture(CDC& dc, const CRect& client);
  void OnOk() { answer_ = true; }
  bool GetAnswer() const { return answer_; }

 private:
  CDib* picture_;
  std::string title_;
  std::string holder_;
  bool okOnly_;
  bool answer_ = false;
};

}  // namespace zarn
