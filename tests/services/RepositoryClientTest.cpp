/*
 * Runs the repository client and the request functions beneath it against scripted servers, and
 * compares the bytes they send, the results they give back and the boxes they show with literal
 * expectations. A server is given its whole reply before the client connects; the test makes its
 * request, calls Hang, and then reads Received. The fixture opens a new project first, so its root
 * record supplies the ids and versions that the expected bytes are built from. Answers to dialogs
 * come from the shared scripted dialogs object, whose fields a test sets beforehand and whose
 * counters it reads afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "FakeRepositoryServer.h"
#include "app/ApplicationFixture.h"
#include "model/DocumentInstance.h"
#include "model/Instance.h"
#include "model/files/LinkRecord.h"
#include "services/RepositoryRequest.h"
#include "support/FakeSocketStream.h"

namespace zarn::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The application's client registered before the application is made, as start-up does.
struct RepositoryFactoryScope {
  // The setter hands back the factory it replaces, and the destructor puts that one back so that
  // later tests find the earlier state.
  RepositoryFactoryScope() : previous(SetRepositoryClientFactory(&MakeApplicationRepositoryClient)) {}
  ~RepositoryFactoryScope() { SetRepositoryClientFactory(previous); }
  RepositoryClientFactory previous;
};

// Bases are constructed in the order listed and destroyed in reverse, so the factory is in place
// before ApplicationFixture's constructor runs and is restored after its destructor. Swapping the
// two bases would break that.
class RepositoryClientTest : private RepositoryFactoryScope, public ApplicationFixture {
 public:
  // These checks are EXPECT because gtest's fatal assertions contain a return that a constructor
  // does not allow. A failed start is therefore recorded, but the test body still runs.
  RepositoryClientTest() {
    EXPECT_TRUE(Start());
    EXPECT_TRUE(app->NewProject("Plan", false));
  }
  CLinkRecord& Record() { return *RootRecord(); }
  std::int32_t ProjectId() { return static_cast<std::int32_t>(Record().GetKey().GetProjectId()); }
  // The document's binary record as the socket encoding carries it.
  std::string DocumentBytes() {
    // Declared before the stream because the fake socket writes through a pointer to it; locals
    // die in reverse order, so the string outlives the stream.
    std::string bytes;
    CDataStream stream;
    stream.OpenRemote(std::make_unique<FakeSocketStream<std::string>>(&bytes, std::string()),
                      true);
    Root()->SerializeBinary(stream);
    return bytes;
  }
  // The full message for one document: the flag, then the length, then the document itself. The
  // bytes are those of the document at the time of the call, so it has to be built before anything
  // changes the document.
  std::string SentDocument(bool flag) {
    const std::string document = DocumentBytes();
    return Wire()
        .Byte(5)
        .Int(ProjectId())
        .Byte(flag ? 1 : 0)
        .Int(static_cast<std::int32_t>(document.size()))
        .Raw(document);
  }

  // Members are constructed before the constructor's body, so the scripted dialogs exist by the
  // time Start and NewProject run.
  ScriptedRepositoryDialogs dialogs;
};

// --- The closed connection

TEST_F(RepositoryClientTest, EveryRequestOnTheUnopenedConnectionReports201) {
  CRepositoryClient client;
  EXPECT_EQ(client.GetUserName(), "");
  EXPECT_EQ(client.GetUserId(), 0);
  // Kept to show that a Publish that fails leaves the project's version as it was.
  const std::uint32_t version = Record().GetKey().GetProjectVersion();
  // Both flags start true so that the checks below prove OpenForEdit clears them even when it
  // fails.
  bool readOnly = true;
  bool newer = true;
  EXPECT_EQ(client.SendDocument(Record(), true), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(client.Publish(Record()), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(Record().GetKey().GetProjectVersion(), version);
  EXPECT_EQ(client.OpenForEdit(Record(), readOnly, newer), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_FALSE(readOnly);
  EXPECT_FALSE(newer);
  EXPECT_EQ(client.DeleteProject(Record()), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(client.ChangePermissions(Record()), ERR_NONE);  // the dialog was cancelled
  // Once the dialog has an answer, the same call gets as far as the connection and reports that it
  // is closed.
  dialogs.permissions = RepositoryPermissions{3, 7, 3, 1};
  EXPECT_EQ(client.ChangePermissions(Record()), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(dialogs.lockedShown, 0);
  EXPECT_TRUE(ui.boxes.empty());

  // ReleaseProject has no status checked here; its error reaches the user as a box, the first one
  // in this test because the requests above returned theirs silently.
  client.ReleaseProject(7);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("201"), std::string::npos);
  EXPECT_NE(ui.boxes[0].text.find("Remote Connection Closed"), std::string::npos);

  // Signing off an open connection takes at least 450 ms in the table further down; the bound here
  // shows that a closed one does not wait.
  const auto started = Clock::now();
  client.SignOff();
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(200));

  std::string name, type, root;
  EXPECT_FALSE(client.ChooseNewProject(name, type, root, ""));
  std::uint32_t id = 0, linked = 0;
  EXPECT_FALSE(client.ChooseProjectToLink(id, name, type, root, linked));
  EXPECT_EQ(dialogs.linkShown, 1);
}

// The functions in the repository namespace throw the error, whereas the client's methods above
// return it as a code.
TEST_F(RepositoryClientTest, TheDialogsRequestsRaise201OnTheUnopenedConnection) {
  CRARemoteConnection closed(false);
  const std::vector<std::function<void()>> requests = {
      [&] { RepositoryProjectInfo info; repository::GetProjectInfo(&closed, 1, 0, info); },
      [&] { std::uint32_t w; std::vector<RepositoryVersion> v; repository::ListVersions(&closed, 1, w, v); },
      [&] { std::vector<RepositoryProjectEntry> p; repository::ListProjects(&closed, 0, 0, "", p); },
      [&] { repository::ListProjectTypes(&closed); },
      [&] { repository::ListUsers(&closed); },
  };
  for (const auto& request : requests) {
    try {
      request();
      // Reached when a request returns without throwing. The failure is not fatal, so the
      // remaining requests are still tried.
      ADD_FAILURE() << "no error";
    } catch (const CzARNPLError& error) {
      EXPECT_EQ(error.code, ERR_REMOTE_CONNECTION_CLOSED);
    }
  }
}

TEST_F(RepositoryClientTest, DeleteOfAReadOnlyOrMissingDocumentSendsNothing) {
  // No request is expected, yet a reply is scripted, so one sent by mistake would be answered and
  // then show up in Received.
  FakeRepositoryServer server(Wire().Int(0));
  ConnectedRepositoryClient client(server.Connect());
  dynamic_cast<CDocumentInstance*>(Root())->SetReadOnly(true);
  // Both skipped deletions report ERR_NONE, so the status alone does not tell a caller whether a
  // request went out.
  EXPECT_EQ(client.DeleteProject(Record()), ERR_NONE);
  CLinkRecord missing(Document()->GetStore(), CReferenceKey(9, 0, "X"), nullptr, false);
  EXPECT_EQ(client.DeleteProject(missing), ERR_NONE);
  client.Hang();
  EXPECT_EQ(server.Received(), "");
}

// --- The layouts on a real socket

struct Layout {
  const char* name;
  // All the server will say on this connection, fixed before the request is made.
  std::string reply;
  // Runs the request; what it returned, written as text.
  std::function<std::string(RepositoryClientTest&, ConnectedRepositoryClient&)> run;
  // Everything the server must have received by the end of the connection, so an extra byte fails
  // the row as surely as a missing one.
  std::string sent;
  std::string result;
};

TEST_F(RepositoryClientTest, EachRequestIsSentFieldByFieldAndItsReplyRead) {
  const std::int32_t id = ProjectId();
  // Read once for the whole table: the rows stay correct as long as no request in it raises the
  // version or changes the document.
  const auto version = static_cast<std::int32_t>(Record().GetKey().GetProjectVersion());
  // The two send rows show where a refusal cuts the message. Status 0 lets the length and the
  // document follow the flag byte; with 193 the client stops after the flag.
  const std::vector<Layout> layouts = {
      {"delete", Wire().Int(198),
       [](auto& t, auto& c) { return std::to_string(c.DeleteProject(t.Record())); },
       Wire().Byte(9).Int(id).Int(0), "198"},
      {"release", Wire().Int(194),
       [](auto&, auto& c) {
         // Four different bytes, so an id sent in another byte order or cut short would not match.
         c.ReleaseProject(0x01020304);
         return std::string("done");
       },
       Wire().Byte(8).Int(0x01020304).Int(0), "done"},
      {"set permissions", Wire().Int(0),
       [](auto& t, auto& c) {
         // The values leave in the order written here, 12 as an Int and then 7, 3 and 1 as bytes.
         // Without an answer the dialog counts as cancelled and nothing would be sent.
         t.dialogs.permissions = RepositoryPermissions{12, 7, 3, 1};
         return std::to_string(c.ChangePermissions(t.Record()));
       },
       Wire().Byte(18).Int(id).Int(version).Int(0).Int(12).Byte(7).Byte(3).Byte(1), "0"},
      {"project info",
       Wire().Int(0).String("Alpha").String("Plan").String("PROJECT").Int(5).Int(6).Int(99)
           .Byte(7).Byte(3).Byte(1),
       [](auto&, auto& c) {
         // Of the three Ints after the strings, 5 and 6 come out as owner and group. The 99 is not
         // in the result, but it must be read for the bytes 7, 3 and 1 to fall into the right
         // fields.
         RepositoryProjectInfo i;
         const error_t s = repository::GetProjectInfo(&c.Connection(), 42, 3, i);
         return std::to_string(s) + " " + i.name + "/" + i.projectType + "/" + i.rootTypeName +
                " " + std::to_string(i.ownerId) + "," + std::to_string(i.groupId) + " " +
                std::to_string(i.ownerPermissions) + std::to_string(i.groupPermissions) +
                std::to_string(i.publicPermissions);
       },
       Wire().Byte(10).Int(42).Int(3), "0 Alpha/Plan/PROJECT 5,6 731"},
      {"versions", Wire().Int(0).Int(3).Int(70).Int(71).String("v1").Int(72).String("v2"),
       [](auto&, auto& c) {
         // The count includes the working version, which has an id but no label: 3 means the id 70
         // and then two pairs, 71 with v1 and 72 with v2.
         std::uint32_t working = 0;
         std::vector<RepositoryVersion> v;
         const error_t s = repository::ListVersions(&c.Connection(), 42, working, v);
         std::string text = std::to_string(s) + " " + std::to_string(working);
         for (const auto& one : v) text += " " + std::to_string(one.id) + "=" + one.label;
         return text;
       },
       Wire().Byte(11).Int(42), "0 70 71=v1 72=v2"},
      {"projects",
       Wire().Int(0).Byte(1).String("Alpha").Int(4).String("ann").Byte(1).String("Beta").Int(5)
           .String("bob").Byte(0),
       [](auto&, auto& c) {
         // This list has no count. A byte of 1 announces each project and a byte of 0 ends the
         // list.
         std::vector<RepositoryProjectEntry> p;
         const error_t s = repository::ListProjects(&c.Connection(), 0, kAllUsers, "Plan", p);
         std::string text = std::to_string(s);
         for (const auto& one : p) text += " " + one.name + ":" + std::to_string(one.id) + ":" + one.owner;
         return text;
       },
       Wire().Byte(13).Int(0).Int(-1).String("Plan"), "0 Alpha:4:ann Beta:5:bob"},
      {"project types", Wire().Int(2).String("Plan").String("General"),
       [](auto&, auto& c) {
         // The reply opens with its count, with no status ahead of it; the user list below has the
         // same form, with an id after each name.
         std::string text;
         for (const auto& one : repository::ListProjectTypes(&c.Connection())) text += one + ";";
         return text;
       },
       Wire().Byte(16).String(""), "Plan;General;"},
      {"users", Wire().Int(2).String("ann").Int(4).String("staff").Int(9),
       [](auto&, auto& c) {
         std::string text;
         for (const auto& one : repository::ListUsers(&c.Connection()))
           text += one.name + "=" + std::to_string(one.id) + ";";
         return text;
       },
       Wire().Byte(17), "ann=4;staff=9;"},
      {"send document", Wire().Int(0),
       [](auto& t, auto& c) { return std::to_string(c.SendDocument(t.Record(), true)); },
       SentDocument(true), "0"},
      {"send document refused", Wire().Int(193),
       [](auto& t, auto& c) { return std::to_string(c.SendDocument(t.Record(), false)); },
       Wire().Byte(5).Int(id).Byte(0), "193"},
      {"open for edit", Wire().Int(0).Int(version),
       [](auto& t, auto& c) {
         // Both start true and must end false, since the server answers with status 0 and the very
         // version the client sent.
         bool readOnly = true, newer = true;
         const error_t s = c.OpenForEdit(t.Record(), readOnly, newer);
         return std::to_string(s) + " " + std::to_string(readOnly) + std::to_string(newer);
       },
       Wire().Byte(7).Int(id).Int(version).Int(0), "0 00"},
      {"sign off", "",
       [](auto&, auto& c) {
         // Nothing is scripted as a reply, so the time spent here is SignOff's own pause. Turning
         // it into a word lets the row be compared like the others.
         const auto started = Clock::now();
         c.SignOff();
         return std::string(Clock::now() - started >= std::chrono::milliseconds(450) ? "paused"
                                                                                    : "hurried");
       },
       Wire().Byte(0), "paused"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    // A new server and client for each row keep one request's bytes out of the next row's
    // Received.
    FakeRepositoryServer server(layout.reply);
    ConnectedRepositoryClient client(server.Connect());
    EXPECT_EQ(layout.run(*this, client), layout.result);
    client.Hang();
    EXPECT_EQ(server.Received(), layout.sent);
  }
  // Statuses are returned, never shown; only a stream error is.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RepositoryClientTest, PublishSendsTwiceAndRaisesTheVersionOnlyWhenBothSucceed) {
  const std::uint32_t version = Record().GetKey().GetProjectVersion();
  {
    // The first of the two sends is refused with 198, so the message ends after its flag byte, the
    // second send does not begin and the version stays.
    FakeRepositoryServer server(Wire().Int(198));
    ConnectedRepositoryClient client(server.Connect());
    EXPECT_EQ(client.Publish(Record()), ERR_ACCESS_PERMISSION_DENIED);
    client.Hang();
    EXPECT_EQ(server.Received(), Wire().Byte(5).Int(ProjectId()).Byte(0).Bytes());
    EXPECT_EQ(Record().GetKey().GetProjectVersion(), version);
  }
  FakeRepositoryServer server(Wire().Int(0).Int(0));
  ConnectedRepositoryClient client(server.Connect());
  // Built before Publish because Publish raises the version; the flag is 0 in the first message
  // and 1 in the second.
  const std::string expected = SentDocument(false) + SentDocument(true);
  EXPECT_EQ(client.Publish(Record()), ERR_NONE);
  client.Hang();
  EXPECT_EQ(server.Received(), expected);
  // Two sends make one new version, so the number goes up by one.
  EXPECT_EQ(Record().GetKey().GetProjectVersion(), version + 1);
}

TEST_F(RepositoryClientTest, OpenForEditReadsTheLockAndTheServersVersion) {
  const auto version = static_cast<std::int32_t>(Record().GetKey().GetProjectVersion());
  struct Case {
    const char* name;
    std::string reply;
    bool readOnly;
    bool newer;
    int lockedShown;
    // Also picks the expected names below: true stands for Alpha held by ann, false for Beta held
    // by bob. Another locked case needs to fit one of these pairs.
    bool picture;
  };
  // Status 196 is followed by the holder, the title and an Int that says whether a picture comes:
  // after 0 the bitmap follows, after 1 nothing does. With status 0 the reply holds the server's
  // version instead, and one higher than the client's own counts as newer.
  const std::vector<Case> cases = {
      {"locked with picture",
       Wire().Int(196).String("ann").String("Alpha").Int(0).Raw(PictureBytes()), true, false, 1,
       true},
      {"locked without picture", Wire().Int(196).String("bob").String("Beta").Int(1), true,
       false, 1, false},
      {"newer on server", Wire().Int(0).Int(version + 1), false, true, 0, false},
      {"same version", Wire().Int(0).Int(version), false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialogs object is shared by all rows, so its counter has to start again for each.
    dialogs.lockedShown = 0;
    FakeRepositoryServer server(c.reply);
    ConnectedRepositoryClient client(server.Connect());
    // Each flag starts as the opposite of what is expected, so a value that OpenForEdit leaves
    // unset fails the row.
    bool readOnly = !c.readOnly;
    bool newer = !c.newer;
    // A lock held by someone else is not an error to the caller: it gets ERR_NONE and has to look
    // at readOnly.
    EXPECT_EQ(client.OpenForEdit(Record(), readOnly, newer), ERR_NONE);
    EXPECT_EQ(readOnly, c.readOnly);
    EXPECT_EQ(newer, c.newer);
    EXPECT_EQ(dialogs.lockedShown, c.lockedShown);
    if (c.lockedShown) {
      EXPECT_EQ(dialogs.lockedPicture, c.picture);
      EXPECT_EQ(dialogs.lockedTitle, c.picture ? "Alpha" : "Beta");
      EXPECT_EQ(dialogs.lockedHolder, c.picture ? "ann" : "bob");
    }
    EXPECT_TRUE(client.Connection().IsOpen());
    client.Hang();
  }
}

// --- Replies are outside input

TEST_F(RepositoryClientTest, BadRepliesAreRefusedWithTheStreamsErrorAndChangeNothing) {
  struct Case {
    const char* name;
    std::string reply;
    // When true, the server hangs up after its reply, so a reply that is too short ends in a
    // closed connection and not in a timeout.
    bool closeAfterReply;
    std::function<error_t(RepositoryClientTest&, ConnectedRepositoryClient&)> run;
    error_t error;
  };
  // The name set beforehand must survive the error, which shows that the caller's structure is not
  // filled field by field as the reply arrives. Returning ERR_NONE when nothing is thrown fails
  // the row, since each row expects an error.
  const auto info = [](auto&, auto& c) {
    RepositoryProjectInfo i;
    i.name = "kept";
    try {
      repository::GetProjectInfo(&c.Connection(), 1, 0, i);
    } catch (const CzARNPLError& error) {
      EXPECT_EQ(i.name, "kept");
      return error.code;
    }
    return ERR_NONE;
  };
  // The 77 and the single element are marks: a failed request must leave both outputs as they
  // were, even when the working version's id has already arrived.
  const auto versions = [](auto&, auto& c) {
    std::uint32_t working = 77;
    std::vector<RepositoryVersion> v(1);
    try {
      repository::ListVersions(&c.Connection(), 1, working, v);
    } catch (const CzARNPLError& error) {
      EXPECT_EQ(working, 77u);
      EXPECT_EQ(v.size(), 1u);
      return error.code;
    }
    return ERR_NONE;
  };
  const auto projects = [](auto&, auto& c) {
    std::vector<RepositoryProjectEntry> p(2);
    try {
      repository::ListProjects(&c.Connection(), 0, 0, "", p);
    } catch (const CzARNPLError& error) {
      EXPECT_EQ(p.size(), 2u);
      return error.code;
    }
    return ERR_NONE;
  };
  const auto users = [](auto&, auto& c) {
    try {
      repository::ListUsers(&c.Connection());
    } catch (const CzARNPLError& error) {
      return error.code;
    }
    return ERR_NONE;
  };
  const auto types = [](auto&, auto& c) {
    try {
      repository::ListProjectTypes(&c.Connection());
    } catch (const CzARNPLError& error) {
      return error.code;
    }
    return ERR_NONE;
  };
  // OpenForEdit returns its error. By the time the bitmap fails, the status 196, the holder and
  // the title have been read, yet neither the flag nor the dialog may show it.
  const auto open = [](auto& t, auto& c) {
    bool readOnly = false, newer = false;
    const error_t result = c.OpenForEdit(t.Record(), readOnly, newer);
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(t.dialogs.lockedShown, 0);
    return result;
  };
  // Three bytes short, so the client is still waiting for the picture when the server hangs up.
  std::string cutPicture = PictureBytes();
  cutPicture.resize(cutPicture.size() - 3);
  // The length is right and only the first byte is wrong, so the bitmap arrives whole and fails in
  // parsing, with a different error.
  std::string badPicture = PictureBytes();
  badPicture[0] = 'X';
  // The rows with bad lengths and counts keep the server connected, so the error has to come from
  // the value itself. One above the limit is the smallest length refused for its size, and a
  // version count of 0 is refused because the working version is itself counted.
  const std::vector<Case> cases = {
      {"negative string length", Wire().Int(0).Int(-5), false, info, ERR_REMOTE_RECEIVE_FAILED},
      {"string beyond the limit", Wire().Int(0).Int(kMaxReplyStringLength + 1), false, info,
       ERR_REMOTE_RECEIVE_FAILED},
      {"version count 0", Wire().Int(0).Int(0).Int(70), false, versions,
       ERR_REMOTE_RECEIVE_FAILED},
      {"huge version count", Wire().Int(0).Int(-1).Int(70), false, versions,
       ERR_REMOTE_RECEIVE_FAILED},
      {"huge user count", Wire().Int(0x7fffffff), false, users, ERR_REMOTE_RECEIVE_FAILED},
      {"negative type count", Wire().Int(-2), false, types, ERR_REMOTE_RECEIVE_FAILED},
      {"cut bitmap", Wire().Int(196).String("ann").String("A").Int(0).Raw(cutPicture), true,
       open, ERR_REMOTE_CONNECTION_CLOSED},
      {"bitmap that does not parse", Wire().Int(196).String("ann").String("A").Int(0).Raw(badPicture),
       false, open, ERR_BAD_IMAGE_FORMAT},
      {"server closing mid-list", Wire().Int(0).Byte(1).String("Alpha").Int(4), true, projects,
       ERR_REMOTE_CONNECTION_CLOSED},
      {"server closing before the version", Wire().Int(0).Int(2).Int(70), true, versions,
       ERR_REMOTE_CONNECTION_CLOSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRepositoryServer server(c.reply, c.closeAfterReply);
    ConnectedRepositoryClient client(server.Connect());
    EXPECT_EQ(c.run(*this, client), c.error);
    // The rest of the reply cannot be followed: the connection is not used again.
    EXPECT_FALSE(client.Connection().IsOpen());
    client.Hang();
  }
}

TEST_F(RepositoryClientTest, AServerThatNeverAnswersEndsTheRequestWithATimeout) {
  // The timeout is set outside the client and outlives the test, so the old value is put back
  // below. The checks in between are not fatal, which lets that line be reached.
  const auto previous = SetRepositoryReplyTimeout(std::chrono::milliseconds(200));
  FakeRepositoryServer server("");
  ConnectedRepositoryClient client(server.Connect());
  const auto started = Clock::now();
  EXPECT_EQ(client.DeleteProject(Record()), ERR_REMOTE_TIMEOUT);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  SetRepositoryReplyTimeout(previous);
  client.Hang();
  // The request went out in full; what timed out was the wait for its answer.
  EXPECT_EQ(server.Received(), Wire().Byte(9).Int(ProjectId()).Int(0).Bytes());
}

// --- In the application

TEST_F(RepositoryClientTest, TheApplicationsClientFillsTheRegistryAndCommandSeams) {
  EXPECT_EQ(app->GetUserName(), "");
  // Casting the address gives null for another kind of client, where casting the reference would
  // throw.
  EXPECT_NE(dynamic_cast<CRepositoryClient*>(&LinkRepository()), nullptr);

  // With no permissions scripted the dialog is cancelled: it was shown for the right project, and
  // no error box follows.
  app->OnCommand(ID_CHANGE_PERMISSIONS);
  EXPECT_EQ(dialogs.propertiesShown, 1);
  EXPECT_EQ(dialogs.shownProjectId, Record().GetKey().GetProjectId());
  EXPECT_TRUE(ui.boxes.empty());

  // Now the dialog gives an answer, so the command tries the closed connection and shows the error
  // itself.
  dialogs.permissions = RepositoryPermissions{0, 7, 0, 0};
  app->OnCommand(ID_CHANGE_PERMISSIONS);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("Unable to change permissions"), std::string::npos);
  EXPECT_NE(ui.boxes[0].text.find("Remote Connection Closed"), std::string::npos);

  // No project gets linked, yet the status is ERR_NONE; the pointer left null is what tells the
  // caller so.
  CInstance* made = nullptr;
  EXPECT_EQ(Document()->CreateLinkToProject(Root(), made), ERR_NONE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(dialogs.linkShown, 1);
}

}  // namespace
}  // namespace zarn::testing
