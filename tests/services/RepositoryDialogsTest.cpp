/*
 * Drives the open-project, properties and locked dialogs through their handlers, as a user's
 * clicks would, and reads back their combos, rows, buttons and answers. The first two talk to a
 * fake server over a connection; its replies are used up in the order the dialog asks, so each
 * script joins the replies in that order. Received then shows which requests were sent and, just
 * as important, which were not. Errors are read from the recording user interface, where the icon
 * tells a refusal by the server from a broken connection or reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRepositoryServer.h"
#include "diagram/Dib.h"
#include "platform/MemFile.h"
#include "services/RepositoryDialogs.h"
#include "support/RecordingDC.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {
namespace {

// The replies to the open-project dialog's first requests: two types and one user.
Wire TypesAndUsers() {
  // Neither list has a status ahead of it, just its count: two names, then one name with the id 9.
  return Wire().Int(2).String("Plan").String("General").Int(1).String("staff").Int(9);
}

// And to its project list: two projects.
Wire InitReplies() {
  // The project list does begin with a status, here 0. A byte of 1 stands before each project and
  // a byte of 0 ends the list.
  return TypesAndUsers()
      .Int(0).Byte(1).String("Alpha").Int(4).String("ann").Byte(1).String("Beta").Int(5)
      .String("bob").Byte(0);
}

// What opening the dialog sends: types, then users, then the projects. The second Int of request
// 13 is the selected owner, 0 for the user the tests sign in as.
std::string InitRequests() {
  return Wire().Byte(16).String("").Byte(17).Byte(13).Int(0).Int(0).String("");
}

// Joins each item's text and data, so one comparison covers both along with the order.
std::vector<std::string> Texts(const RepositoryCombo& combo) {
  std::vector<std::string> texts;
  for (const RepositoryComboItem& item : combo.items)
    texts.push_back(item.text + "=" + std::to_string(item.data));
  return texts;
}

TEST(OpenProjectDialogTest, LinkModeListsTypesOwnersAndProjects) {
  RecordingUserInterface ui;
  FakeRepositoryServer server(InitReplies());
  ConnectedRepositoryClient client(server.Connect());
  COpenProjectDialog dialog(&client.Connection(), "me", 0, true);
  EXPECT_EQ(dialog.OnInitDialog(), 1);
  EXPECT_EQ(dialog.Caption(), "Link To Existing Project");
  EXPECT_EQ(dialog.OkText(), "Link");
  EXPECT_FALSE(dialog.IsReadOnlyVisible());
  // The types all carry 0 as data, because the project list is filtered by the type's name.
  EXPECT_EQ(Texts(dialog.TypeCombo()),
            (std::vector<std::string>{"<any type>=0", "Plan=0", "General=0"}));
  EXPECT_EQ(dialog.TypeCombo().selected, 0);
  // The server named just staff; the dialog puts the entry for all users and the signed-in user
  // ahead of it. The user's own entry is selected, which is why the first list is asked for owner
  // 0.
  EXPECT_EQ(Texts(dialog.OwnerCombo()),
            (std::vector<std::string>{"<all users>=-1", "me=0", "staff=9"}));
  EXPECT_EQ(dialog.OwnerCombo().selected, 1);
  // Until a project's versions are loaded, the combo holds this one entry with the id 0.
  EXPECT_EQ(Texts(dialog.VersionCombo()), (std::vector<std::string>{"<working version>=0"}));
  ASSERT_EQ(dialog.Rows().size(), 2u);
  EXPECT_EQ(dialog.Rows()[1].name, "Beta");
  EXPECT_EQ(dialog.Rows()[1].owner, "bob");
  EXPECT_EQ(dialog.Rows()[1].projectId, 5u);
  EXPECT_EQ(dialog.SelectedRow(), -1);

  // OK without a row: nothing sent, the dialog stays.
  EXPECT_FALSE(dialog.OnOk());
  EXPECT_FALSE(dialog.IsChosen());
  client.Hang();
  EXPECT_EQ(server.Received(), InitRequests());
  EXPECT_TRUE(ui.boxes.empty());

  // The caption, button text and check box depend on the last argument and not on the connection,
  // so none is given here. What the dialog shows for lack of one is not checked.
  COpenProjectDialog open(nullptr, "me", 0, false);
  RecordingUserInterface quiet;
  open.OnInitDialog();
  EXPECT_EQ(open.Caption(), "Open Existing Project");
  EXPECT_EQ(open.OkText(), "Open");
  EXPECT_TRUE(open.IsReadOnlyVisible());
}

TEST(OpenProjectDialogTest, AnotherVersionAnotherRowAndOkWithTheChosenVersion) {
  RecordingUserInterface ui;
  // After the opening replies come the versions of project 4, the versions of project 5 and the
  // details that OK asks for.
  const std::string replies = InitReplies()
                                  .Int(0).Int(3).Int(70).Int(71).String("v1").Int(72).String("v2")
                                  .Int(0).Int(2).Int(80).Int(81).String("b1")
                                  .Int(0).String("Beta").String("Plan").String("PROJECT").Int(0)
                                  .Int(0).Int(0).Byte(7).Byte(0).Byte(0);
  FakeRepositoryServer server(replies);
  ConnectedRepositoryClient client(server.Connect());
  COpenProjectDialog dialog(&client.Connection(), "me", 0, false);
  dialog.OnInitDialog();

  dialog.OnRowSelected(0);
  // Versions are fetched when the list is dropped down, not when the row is selected. The working
  // version's entry takes its id, 70, from the reply.
  dialog.OnVersionDropDown();
  EXPECT_EQ(Texts(dialog.VersionCombo()),
            (std::vector<std::string>{"<working version>=70", "v1=71", "v2=72"}));
  dialog.OnVersionDropDown();  // not stale: nothing sent again
  // Index 2 is v2, a labelled version: it can be opened for reading only, so the box is ticked and
  // locked.
  dialog.OnVersionSelected(2);
  EXPECT_TRUE(dialog.IsReadOnlyChecked());
  EXPECT_FALSE(dialog.IsReadOnlyEnabled());

  // Another row makes the loaded versions stale and frees the check box that v2 had locked.
  dialog.OnRowSelected(1);
  EXPECT_EQ(dialog.VersionCombo().selected, 0);
  // The first project's versions are gone with it, its working version's id too.
  EXPECT_EQ(Texts(dialog.VersionCombo()), (std::vector<std::string>{"<working version>=0"}));
  EXPECT_FALSE(dialog.IsReadOnlyChecked());
  EXPECT_TRUE(dialog.IsReadOnlyEnabled());

  dialog.OnVersionDropDown();
  // From a labelled version back to the working one and forth again: the lock on the check box has
  // to follow each change, and none of them sends a request.
  dialog.OnVersionSelected(1);
  dialog.OnVersionSelected(0);
  EXPECT_FALSE(dialog.IsReadOnlyChecked());
  EXPECT_TRUE(dialog.IsReadOnlyEnabled());
  dialog.OnVersionSelected(1);
  // OK asks for the details of project 5 in version 81. The type and root type read below come
  // from that reply.
  EXPECT_TRUE(dialog.OnOk());
  EXPECT_TRUE(dialog.IsChosen());
  EXPECT_FALSE(dialog.IsEdit());
  EXPECT_EQ(dialog.GetProjectId(), 5u);
  EXPECT_EQ(dialog.GetVersionId(), 81u);
  EXPECT_EQ(dialog.GetProjectName(), "Beta");
  EXPECT_EQ(dialog.GetProjectType(), "Plan");
  EXPECT_EQ(dialog.GetRootTypeName(), "PROJECT");
  client.Hang();
  // Three drop-downs but two version requests, for projects 4 and 5, since the second drop-down
  // found the list still fresh.
  EXPECT_EQ(server.Received(), InitRequests() + Wire().Byte(11).Int(4).Byte(11).Int(5).Byte(10)
                                                    .Int(5).Int(81).Bytes());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST(OpenProjectDialogTest, FiltersReloadTheListAndStatusesAreShown) {
  RecordingUserInterface ui;
  // The answers after opening, in turn: one project, a refusal with 198, the project again, and a
  // refusal with 193 for OK.
  const std::string replies = InitReplies()
                                  .Int(0).Byte(1).String("Gamma").Int(6).String("staff").Byte(0)
                                  .Int(198)
                                  .Int(0).Byte(1).String("Gamma").Int(6).String("staff").Byte(0)
                                  .Int(193);
  FakeRepositoryServer server(replies);
  ConnectedRepositoryClient client(server.Connect());
  COpenProjectDialog dialog(&client.Connection(), "me", 0, false);
  dialog.OnInitDialog();
  // Index 2 is staff, so the list is asked for again with owner 9.
  dialog.OnOwnerSelected(2);
  ASSERT_EQ(dialog.Rows().size(), 1u);
  EXPECT_EQ(dialog.Rows()[0].name, "Gamma");
  // The filters add up: owner 9 stays while the type Plan is sent too. When the server refuses,
  // the old row must go, as it no longer matches what is selected.
  dialog.OnTypeSelected(1);
  EXPECT_TRUE(dialog.Rows().empty());
  dialog.OnTypeSelected(0);
  dialog.OnRowSelected(0);
  // A refused project keeps the dialog open with nothing chosen.
  EXPECT_FALSE(dialog.OnOk());
  EXPECT_FALSE(dialog.IsChosen());
  client.Hang();
  EXPECT_EQ(server.Received(), InitRequests() + Wire().Byte(13).Int(0).Int(9).String("")
                                                    .Byte(13).Int(0).Int(9).String("Plan")
                                                    .Byte(13).Int(0).Int(9).String("")
                                                    .Byte(10).Int(6).Int(0).Bytes());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_NE(ui.boxes[0].text.find("Unable to load project names"), std::string::npos);
  EXPECT_NE(ui.boxes[0].text.find("Access Permission Denied"), std::string::npos);
  // A status from the server gets the stop icon; failures of the connection or the reply get the
  // exclamation mark in the tests below.
  EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
  EXPECT_NE(ui.boxes[1].text.find("Unable to open project"), std::string::npos);
}

TEST(OpenProjectDialogTest, ClosedConnectionShowsThreeErrorsAndAnEmptyList) {
  RecordingUserInterface ui;
  CRARemoteConnection closed(false);
  COpenProjectDialog dialog(&closed, "", 0, true);
  EXPECT_EQ(dialog.OnInitDialog(), 0);
  // One box each for types, users and projects: a failed request does not keep the next from being
  // tried.
  ASSERT_EQ(ui.boxes.size(), 3u);
  for (const ShownBox& box : ui.boxes) {
    EXPECT_NE(box.text.find("201"), std::string::npos);
    EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
  EXPECT_TRUE(dialog.Rows().empty());
  // With no row selected OK does not reach the connection, so no fourth box appears.
  EXPECT_FALSE(dialog.OnOk());
  EXPECT_EQ(ui.boxes.size(), 3u);
}

TEST(OpenProjectDialogTest, MalformedRepliesAreShownAndAddNothing) {
  struct Case {
    const char* name;
    std::string reply;
    bool versions;  // the bad reply is the version list's
  };
  // The bad length is in the project list, after types and users have loaded. The last script
  // promises two versions but ends at the id 71, before its label.
  const std::vector<Case> cases = {
      {"negative name length", TypesAndUsers().Int(0).Byte(1).Int(-3), false},
      {"version count 0", InitReplies().Int(0).Int(0).Int(70), true},
      {"cut version list", InitReplies().Int(0).Int(2).Int(70).Int(71), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUserInterface ui;
    FakeRepositoryServer server(c.reply, true);
    ConnectedRepositoryClient client(server.Connect());
    COpenProjectDialog dialog(&client.Connection(), "me", 0, false);
    dialog.OnInitDialog();
    if (c.versions) {
      ASSERT_EQ(dialog.Rows().size(), 2u);
      dialog.OnRowSelected(0);
      dialog.OnVersionDropDown();
      // The id 70 had arrived before the cut in the last case, yet the entry keeps 0: the list is
      // taken over whole or not at all.
      EXPECT_EQ(Texts(dialog.VersionCombo()), (std::vector<std::string>{"<working version>=0"}));
    } else {
      EXPECT_TRUE(dialog.Rows().empty());
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
    client.Hang();
  }
}

// --- Properties

std::string InfoReply(std::uint32_t owner, std::uint32_t group, std::uint8_t o, std::uint8_t g,
                      std::uint8_t p) {
  // One script for the dialog's two requests, the project's details and then the users that fill
  // the group list.
  return Wire().Int(0).String("Alpha").String("Plan").String("PROJECT")
      .Int(static_cast<std::int32_t>(owner)).Int(static_cast<std::int32_t>(group)).Int(0)
      .Byte(o).Byte(g).Byte(p)
      .Int(2).String("staff").Int(9).String("guests").Int(12);
}

TEST(ProjectPropertiesDialogTest, PermissionBytesAndRadioButtonsBothWays) {
  struct Case {
    std::uint8_t owner, group, everyone;
    std::vector<int> checked;
    std::uint8_t outOwner, outGroup, outPublic;
  };
  // Values 1, 3 and 7 map to buttons 1071, 1072 and 1075 for the owner; 0, 1, 3 and 7 map to 1079
  // to 1082 for the group and 1083 to 1086 for everyone. The owner has no button for 0, so in the
  // second case 0 checks 1071 and comes back as 1.
  const std::vector<Case> cases = {
      {7, 3, 0, {1075, 1081, 1083}, 7, 3, 0},
      {0, 0, 1, {1071, 1079, 1084}, 1, 0, 1},
      {3, 7, 3, {1072, 1082, 1085}, 3, 7, 3},
      {1, 1, 7, {1071, 1080, 1086}, 1, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + std::to_string(c.group) + std::to_string(c.everyone));
    RecordingUserInterface ui;
    // The project's owner is 0, the same id the dialog gets for its user, which is what makes it
    // editable.
    FakeRepositoryServer server(InfoReply(0, 12, c.owner, c.group, c.everyone));
    ConnectedRepositoryClient client(server.Connect());
    CProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
    EXPECT_EQ(dialog.OnInitDialog(), 1);
    EXPECT_EQ(dialog.GetProjectName(), "Alpha");
    EXPECT_EQ(Texts(dialog.GroupCombo()),
              (std::vector<std::string>{"<no group>=0", "staff=9", "guests=12"}));
    // Group 12 is guests, at index 2 because the entry for no group comes first.
    EXPECT_EQ(dialog.GroupCombo().selected, 2);
    EXPECT_TRUE(dialog.IsEditable());
    int checked = 0;
    // Counting over the whole range catches a fourth button left on, which the check of the three
    // expected ids would miss.
    for (int id = 1071; id <= 1086; ++id) checked += dialog.IsChecked(id) ? 1 : 0;
    EXPECT_EQ(checked, 3);
    for (int id : c.checked) EXPECT_TRUE(dialog.IsChecked(id)) << id;
    EXPECT_TRUE(dialog.OnOk());
    EXPECT_EQ(dialog.GetGroupId(), 12);
    EXPECT_EQ(dialog.GetOwnerPermissions(), c.outOwner);
    EXPECT_EQ(dialog.GetGroupPermissions(), c.outGroup);
    EXPECT_EQ(dialog.GetPublicPermissions(), c.outPublic);
    client.Hang();
    EXPECT_EQ(server.Received(), Wire().Byte(10).Int(42).Int(3).Byte(17).Bytes());
    EXPECT_TRUE(ui.boxes.empty());
  }
}

TEST(ProjectPropertiesDialogTest, ChangedButtonsAndGroupAreWhatOkGives) {
  RecordingUserInterface ui;
  FakeRepositoryServer server(InfoReply(0, 12, 7, 3, 0));
  ConnectedRepositoryClient client(server.Connect());
  CProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
  dialog.OnInitDialog();
  // Checking a button clears the others of its own set, so 1071 takes over from 1075. The three
  // choices read back as 1, 0 and 3.
  dialog.Check(1071);
  dialog.Check(1079);
  dialog.Check(1085);
  // Index 1 is staff, so the group id changes from 12 to 9.
  dialog.OnGroupSelected(1);
  EXPECT_FALSE(dialog.IsChecked(1075));
  EXPECT_TRUE(dialog.OnOk());
  EXPECT_EQ(dialog.GetGroupId(), 9);
  EXPECT_EQ(dialog.GetOwnerPermissions(), 1);
  EXPECT_EQ(dialog.GetGroupPermissions(), 0);
  EXPECT_EQ(dialog.GetPublicPermissions(), 3);
  client.Hang();
}

TEST(ProjectPropertiesDialogTest, ANonOwnerCanChangeNothingAndOkActsAsCancel) {
  RecordingUserInterface ui;
  // Owner 5 is not the dialog's user 0. The details still load and group 9 is selected, but OK
  // returns false, so the caller has no change to send.
  FakeRepositoryServer server(InfoReply(5, 9, 7, 3, 1));
  ConnectedRepositoryClient client(server.Connect());
  CProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
  EXPECT_EQ(dialog.OnInitDialog(), 1);
  EXPECT_FALSE(dialog.IsEditable());
  EXPECT_EQ(dialog.GroupCombo().selected, 1);
  EXPECT_FALSE(dialog.OnOk());
  client.Hang();
}

TEST(ProjectPropertiesDialogTest, FailuresAreShownAndLeaveNoButtonChecked) {
  struct Case {
    const char* name;
    std::string reply;
    std::string shown;
    unsigned icon;
  };
  // The first script goes on with a user list after the refusal. In the second the length itself
  // is broken, and the box carries the error's number, 207, in place of a sentence about
  // permissions.
  const std::vector<Case> cases = {
      {"status", Wire().Int(198).Int(1).String("staff").Int(9), "Unable to read access permissions",
       MB_ICONSTOP},
      {"negative length", Wire().Int(0).Int(-1), "207", MB_ICONEXCLAMATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUserInterface ui;
    FakeRepositoryServer server(c.reply);
    ConnectedRepositoryClient client(server.Connect());
    CProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
    EXPECT_EQ(dialog.OnInitDialog(), 0);
    // With no details read, no button may suggest a permission that the server did not report.
    for (int id = 1071; id <= 1086; ++id) EXPECT_FALSE(dialog.IsChecked(id)) << id;
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(c.shown), std::string::npos);
    EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, c.icon);
    client.Hang();
  }
}

// --- Locked

TEST(ProjectLockedDialogTest, OkOnlyFormAndThePictureStretchedOverTheFrame) {
  // No picture, and the last argument true: the form with a single OK button and no question to
  // answer.
  CProjectLockedDialog none(nullptr, "Alpha", "ann", true);
  EXPECT_EQ(none.Caption(), "Alpha");
  EXPECT_EQ(none.Holder(), "ann");
  EXPECT_STREQ(none.YesText(), "OK");
  EXPECT_FALSE(none.IsChoiceVisible());
  EXPECT_TRUE(none.IsUnableToLockVisible());
  EXPECT_TRUE(none.IsNoImageVisible());
  RecordingDC blank;
  // Without a picture nothing is drawn, and false tells the caller so.
  EXPECT_FALSE(none.PaintPicture(blank, {0, 0, 80, 60}));
  EXPECT_TRUE(blank.stretches.empty());
  // Even in the form without a choice, OK leaves the answer true.
  none.OnOk();
  EXPECT_TRUE(none.GetAnswer());

  const std::string bytes = PictureBytes();
  CMemFile file;
  file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  CDib picture;
  // Fatal on purpose: the dialog below is handed this picture, and the painting checks mean
  // nothing unless it was read.
  ASSERT_EQ(picture.ReadBmp(file), ERR_NONE);
  // With the last argument false the dialog asks a question, so the button reads Yes and the
  // choice is visible.
  CProjectLockedDialog shown(&picture, "Alpha", "ann", false);
  EXPECT_STREQ(shown.YesText(), "Yes");
  EXPECT_TRUE(shown.IsChoiceVisible());
  EXPECT_FALSE(shown.IsNoImageVisible());
  RecordingDC dc;
  EXPECT_TRUE(shown.PaintPicture(dc, {0, 0, 80, 60}));
  ASSERT_EQ(dc.stretches.size(), 1u);
  // The picture is drawn in one stretch that takes the frame's full 80 by 60.
  EXPECT_EQ(dc.stretches[0].destination.extent.cx, 80);
  EXPECT_EQ(dc.stretches[0].destination.extent.cy, 60);
}

}  // namespace
}  // namespace zarn::testing
