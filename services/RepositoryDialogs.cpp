// The repository dialogs' handlers and the requests they send.
#include "services/RepositoryDialogs.h"

#include <algorithm>
#include <utility>

#include "base/zARNPLError.h"
#include "diagram/Dib.h"
#include "platform/UserInterface.h"
#include "services/RepositoryRequest.h"

namespace zarn {
namespace {

constexpr const char* kAnyType = "<any type>";
constexpr const char* kAllUsersText = "<all users>";
constexpr const char* kWorkingVersion = "<working version>";
constexpr const char* kNoGroup = "<no group>";

void ShowStreamError(const CzARNPLError& error) {
  ShowScriptError(error.code, nullptr, 0, MB_ICONEXCLAMATION);
}

// The checked column of a row from its permission byte: delete, write, read, else none.
int ColumnOf(std::uint8_t permissions) {
  if (permissions & kPermissionDelete) return 3;
  if (permissions & kPermissionWrite) return 2;
  if (permissions & kPermissionRead) return 1;
  return 0;
}

constexpr std::uint8_t kColumnPermissions[4] = {0, 1, 3, 7};

}  // namespace

void RepositoryCombo::Reset(std::string text, std::int32_t data) {
  items.clear();
  Add(std::move(text), data);
  selected = 0;
}

const RepositoryComboItem* RepositoryCombo::Selected() const {
  if (selected < 0 || selected >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<std::size_t>(selected)];
}

// --- Open-project dialog

COpenProjectDialog::COpenProjectDialog(CRARemoteConnection* connection, std::string userName,
                                       std::int32_t userId, bool linkMode)
    : connection_(connection), userName_(std::move(userName)), userId_(userId),
      linkMode_(linkMode) {}

int COpenProjectDialog::OnInitDialog() {
  if (linkMode_) {
    okText_ = "Link";
    caption_ = "Link To Existing Project";
  }
  types_.Reset(kAnyType, 0);
  owners_.Reset(kAllUsersText, kAllUsers);
  owners_.Add(userName_, 0);
  owners_.selected = 1;
  int result = 1;
  try {
    for (std::string& type : repository::ListProjectTypes(connection_)) types_.Add(std::move(type), 0);
  } catch (const CzARNPLError& error) {
    ShowStreamError(error);
    result = 0;
  }
  try {
    for (RepositoryUser& user : repository::ListUsers(connection_))
      owners_.Add(std::move(user.name), static_cast<std::int32_t>(user.id));
  } catch (const CzARNPLError& error) {
    ShowStreamError(error);
    result = 0;
  }
  LoadProjectList("", 0);
  LoadVersions();
  return result;
}

void COpenProjectDialog::LoadProjectList(const std::string& typeFilter,
                                         std::int32_t ownerFilter) {
  rows_.clear();
  selectedRow_ = -1;
  versionsStale_ = true;
  try {
    std::vector<RepositoryProjectEntry> projects;
    const error_t status =
        repository::ListProjects(connection_, userId_, ownerFilter, typeFilter, projects);
    if (status != ERR_NONE) {
      ShowErrorWithMessage(status, "Unable to load project names");
      return;
    }
    for (RepositoryProjectEntry& project : projects)
      rows_.push_back({std::move(project.name), std::move(project.owner), project.id});
  } catch (const CzARNPLError& error) {
    ShowStreamError(error);
  }
}

void COpenProjectDialog::LoadVersions() {
  if (!versionsStale_) return;
  versions_.Reset(kWorkingVersion, 0);
  readOnlyChecked_ = false;
  readOnlyEnabled_ = true;
  if (selectedRow_ >= 0) {
    try {
      std::uint32_t working = 0;
      std::vector<RepositoryVersion> versions;
      const error_t status = repository::ListVersions(
          connection_, static_cast<std::int32_t>(rows_[static_cast<std::size_t>(selectedRow_)].projectId),
          working, versions);
      if (status != ERR_NONE) {
        ShowErrorWithMessage(status, "Unable to read version information");
      } else {
        versions_.items[0].data = static_cast<std::int32_t>(working);
        for (RepositoryVersion& version : versions)
          versions_.Add(std::move(version.label), static_cast<std::int32_t>(version.id));
      }
    } catch (const CzARNPLError& error) {
      ShowStreamError(error);
    }
  }
  versionsStale_ = false;
}

void COpenProjectDialog::ResetVersionChoice() {
  versionsStale_ = true;
  // The versions listed are the previous project's: until the list drops down again only the
  // working version, with no id, may be chosen, so that OK never names another project's.
  versions_.Reset(kWorkingVersion, 0);
  readOnlyChecked_ = false;
  readOnlyEnabled_ = true;
}

void COpenProjectDialog::OnVersionSelected(int index) {
  versions_.selected = index;
  readOnlyChecked_ = index > 0;
  readOnlyEnabled_ = index <= 0;
}

void COpenProjectDialog::OnRowSelected(int row) {
  selectedRow_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
  ResetVersionChoice();
}

void COpenProjectDialog::ReloadAfterFilterChange() {
  const RepositoryComboItem* type = types_.selected > 0 ? types_.Selected() : nullptr;
  LoadProjectList(type ? type->text : std::string(), ownerFilter_);
  ResetVersionChoice();
}

void COpenProjectDialog::OnTypeSelected(int index) {
  types_.selected = index;
  ReloadAfterFilterChange();
}

void COpenProjectDialog::OnOwnerSelected(int index) {
  owners_.selected = index;
  if (const RepositoryComboItem* owner = owners_.Selected()) ownerFilter_ = owner->data;
  ReloadAfterFilterChange();
}

bool COpenProjectDialog::OnOk() {
  edit_ = !readOnlyChecked_;
  if (selectedRow_ < 0) return false;
  const Row& row = rows_[static_cast<std::size_t>(selectedRow_)];
  projectName_ = row.name;
  projectId_ = row.projectId;
  const RepositoryComboItem* version = versions_.Selected();
  versionId_ = version ? static_cast<std::uint32_t>(version->data) : 0;
  try {
    RepositoryProjectInfo info;
    const error_t status = repository::GetProjectInfo(
        connection_, static_cast<std::int32_t>(projectId_), static_cast<std::int32_t>(versionId_),
        info);
    if (status != ERR_NONE) {
      ShowErrorWithMessage(status, "Unable to open project");
      return false;
    }
    projectName_ = std::move(info.name);
    projectType_ = std::move(info.projectType);
    rootTypeName_ = std::move(info.rootTypeName);
    chosen_ = true;
    return true;
  } catch (const CzARNPLError& error) {
    ShowStreamError(error);
    return false;
  }
}

// --- Project properties dialog

CProjectPropertiesDialog::CProjectPropertiesDialog(CRARemoteConnection* connection,
                                                   std::int32_t userId, const CReferenceKey& key)
    : connection_(connection), userId_(userId), key_(key) {}

int CProjectPropertiesDialog::OnInitDialog() {
  groups_.Reset(kNoGroup, 0);
  int result = 1;
  try {
    RepositoryProjectInfo info;
    const error_t status = repository::GetProjectInfo(
        connection_, static_cast<std::int32_t>(key_.GetProjectId()),
        static_cast<std::int32_t>(key_.GetProjectVersion()), info);
    if (status != ERR_NONE) {
      ShowErrorWithMessage(status, "Unable to read access permissions");
      result = 0;
    } else {
      projectName_ = std::move(info.name);
      ownerId_ = info.ownerId;
      groupId_ = info.groupId;
      ownerPermissions_ = info.ownerPermissions;
      groupPermissions_ = info.groupPermissions;
      publicPermissions_ = info.publicPermissions;
    }
    for (RepositoryUser& user : repository::ListUsers(connection_)) {
      groups_.Add(std::move(user.name), static_cast<std::int32_t>(user.id));
      if (user.id == groupId_) groups_.selected = static_cast<int>(groups_.items.size()) - 1;
    }
  } catch (const CzARNPLError& error) {
    ShowStreamError(error);
    result = 0;
  }
  if (result == 1) {
    // The owner row has no "None": an owner always reads.
    checked_[0] = std::max(1, ColumnOf(ownerPermissions_));
    checked_[1] = ColumnOf(groupPermissions_);
    checked_[2] = ColumnOf(publicPermissions_);
  }
  return result;
}

void CProjectPropertiesDialog::Check(int id) {
  const int* rows[3] = {kOwnerRow, kGroupRow, kPublicRow};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      if (id != 0 && rows[row][column] == id) checked_[row] = column;
}

bool CProjectPropertiesDialog::IsChecked(int id) const {
  const int* rows[3] = {kOwnerRow, kGroupRow, kPublicRow};
  for (int row = 0; row < 3; ++row)
    if (id != 0 && checked_[row] >= 0 && rows[row][checked_[row]] == id) return true;
  return false;
}

bool CProjectPropertiesDialog::OnOk() {
  if (!IsEditable()) return false;
  if (const RepositoryComboItem* group = groups_.Selected())
    groupId_ = static_cast<std::uint32_t>(group->data);
  ownerPermissions_ = checked_[0] >= 2 ? kColumnPermissions[checked_[0]] : 1;
  groupPermissions_ = checked_[1] >= 0 ? kColumnPermissions[checked_[1]] : 0;
  publicPermissions_ = checked_[2] >= 0 ? kColumnPermissions[checked_[2]] : 0;
  return true;
}

// --- Locked-project dialog

CProjectLockedDialog::CProjectLockedDialog(CDib* picture, std::string title, std::string holder,
                                           bool okOnly)
    : picture_(picture), title_(std::move(title)), holder_(std::move(holder)), okOnly_(okOnly) {}

bool CProjectLockedDialog::HasImage() const {
  return picture_ != nullptr && picture_->HasHeader() && picture_->GetBits() != nullptr;
}

bool CProjectLockedDialog::PaintPicture(CDC& dc, const CRect& client) {
  if (!HasImage()) return false;
  return picture_->Draw(dc, client.left, client.top, client.Width(), client.Height());
}

}  // namespace zarn
