// The HTML text view in a real main window offscreen: pages built from a TEXTBOX or loaded from
// its URL, the internal command links clicked on pages of ours and elsewhere, zoom, the edit
// commands' rules and the document's hints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTextBrowser>
#include <filesystem>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MenuBars.h"
#include "diagram/DiagramDisplay.h"
#include "forms/view/HtmlClicks.h"
#include "forms/view/MxHtmlTextView.h"
#include "model/KindInstanceSeams.h"
#include "platform/qt/CommandRouter.h"

namespace zarn::testing {
namespace {

// A page of links, one per line, each shown as its own text.
std::string LinksPage(const std::string& title, std::initializer_list<const char*> hrefs) {
  // Title and hrefs go in unescaped, and each href stands in single quotes, so an address may
  // carry double quotes, as print("away") does, but not an apostrophe, which would end the
  // attribute early.
  std::string page = "<html><head><title>" + title + "</title></head><body>";
  // Raised before it is printed, so the first href shows as link1 and the second as link2, the
  // texts that the tests hand to ClickLink.
  int number = 0;
  for (const char* href : hrefs)
    page += "<p><a href='" + std::string(href) + "'>link" + std::to_string(++number) + "</a></p>";
  return page + "</body></html>";
}

// Each test gets a fresh project with one text box called Notes and a main window to show it in.
// Tests set the box's fields, open its window with Show or ShowPage and read the result back
// through the view, the fake shell and the text that scripts printed.
class HtmlTextViewTest : public DocumentFixture {
 protected:
  HtmlTextViewTest() {
    // The help folder lies inside the test's own folder, so a page written below help/ counts as
    // an installed help page in the link tests.
    application.helpFolder = folder + "/help";
    root = NewProject();
    Type("TEXTBOX", "Page");
    box = Add("Page", root, "Notes");
    main.resize(900, 700);
    main.show();
  }
  // Pass an instance whose class implements ITextBoxFields: the cast's result is dereferenced
  // unchecked.
  ITextBoxFields& Fields(CInstance* instance) { return *dynamic_cast<ITextBoxFields*>(instance); }
  // Yields null when the view is of another class or none was opened, so callers assert on the
  // result before using it. The error code is checked with EXPECT because ASSERT cannot be used in
  // a function that returns a value.
  CMxHtmlTextView* Show(CInstance* instance) {
    IDocumentView* view = nullptr;
    EXPECT_EQ(document->ShowView(instance, view, 1, false), ERR_NONE);
    Settle();
    return dynamic_cast<CMxHtmlTextView*>(view);
  }
  // A page with links written into folder, shown in box's window.
  CMxHtmlTextView* ShowPage(const std::string& relative, std::initializer_list<const char*> hrefs) {
    // The page is written before the URL is set and the window shown, so the file is there
    // whenever the view loads it.
    Write(relative, LinksPage("Links", hrefs));
    Fields(box).SetUrl("file://" + folder + "/" + relative);
    CMxHtmlTextView* view = Show(box);
    // A window left open by an earlier call may still show another page. The hint tells it that
    // box changed, which makes it take up the URL just set.
    document->BroadcastHint(nullptr, HINT_CHANGED, box);
    return view;
  }
  // What scripts printed, without what print ends a text with.
  std::string Printed() const {
    std::string text = out.text;
    // Works on a copy, so out.text keeps the raw output. The empty test comes first because back()
    // on an empty string is undefined; output of nothing but blanks ends as "".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\0'))
      text.pop_back();
    return text;
  }
  // Qt's plain text has no tags, has entities decoded and has a newline between blocks.
  std::string Shown(CMxHtmlTextView& view) {
    return view.Browser()->toPlainText().toStdString();
  }
  // Both the router and this view must agree, so another command target that answers for the same
  // id cannot make this true by itself.
  bool Enabled(CMxHtmlTextView& view, unsigned id) {
    return main.Commands().Update(id).IsEnabled() && view.HandlesCommand(id);
  }

  FakeShell shell;
  CzARNWin32MainFrame main;
  // Built over main, so it must stay declared after it: members are made in this order and
  // destroyed in reverse.
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CInstance* box = nullptr;
};

TEST_F(HtmlTextViewTest, ABuiltPageShowsTitleAndBodyAndKeepsTheScriptUnrun) {
  // The title is plain text while the body is markup: "<notes>" must come back with its brackets,
  // whereas "&amp;" in the body is read back as "&".
  Fields(box).SetTitle("Plan <notes>");
  Fields(box).SetBody("<h1>Steps</h1><p>first &amp; second</p>");
  // The closing tag inside the script would end the script element early if it were put into the
  // page as it stands, and "escaped" would then show up as body text.
  Fields(box).SetScript("print(\"never\"); </script><p>escaped</p>");
  CMxHtmlTextView* view = Show(box);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetObject(), box);
  EXPECT_EQ(view->GetParentFrame()->GetShownInstance(), box);
  EXPECT_EQ(view->GetParentFrame()->GetCaption(), "Notes");
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->Browser()->documentTitle().toStdString(), "Plan <notes>");
  // Heading and paragraph are two blocks, hence the newline. The exact match also shows that
  // nothing of the script leaked into the page.
  EXPECT_EQ(Shown(*view), "Steps\nfirst & second");
  EXPECT_EQ(view->GetPage()->GetFirstScriptText(), "print(\"never\"); </script><p>escaped</p>");
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(view->GetPage()->GetDesignMode(), "Off");
  view->GetParentFrame()->grab().save("/tmp/zarn-text-built.png");

  // A URL wins over title, body and script.
  Write("pages/plain.htm", "<html><head><title>Plain</title></head><body>From the file</body></html>");
  Fields(box).SetUrl("file://" + folder + "/pages/plain.htm");
  document->BroadcastHint(nullptr, HINT_CHANGED, box);
  // A page object exists for built pages; one loaded from a URL has none, so this tells the two
  // sources apart.
  EXPECT_EQ(view->GetPage(), nullptr);
  EXPECT_EQ(Shown(*view), "From the file");
  EXPECT_EQ(view->GetLocationUrl(), "file://" + folder + "/pages/plain.htm");
  // A web address shows a page of ours whose link the desktop opens.
  Fields(box).SetUrl("https://example.org/a?b=<c>");
  document->BroadcastHint(nullptr, HINT_CHANGED, box);
  EXPECT_NE(Shown(*view).find("https://example.org/a?b=<c>"), std::string::npos);
  // The start of the link's text is enough, since ClickLink finds a part of it and clicks one
  // character in. The whole address must still reach the shell.
  ASSERT_TRUE(ClickLink(*view, "https://example.org"));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"https://example.org/a?b=<c>"});
}

// Each link clicked on an installed help page, on a page elsewhere and on a built page.
TEST_F(HtmlTextViewTest, InternalLinksWorkOnPagesOfOursOnly) {
  Write("help/help.htm", "<html><body>Program help</body></html>");
  Write("MetaModels/Plan/help/tool.htm", "<html><body>Tool help</body></html>");
  // Sits one level above help, where the "../secret.htm" link below would lead if it were
  // followed.
  Write("secret.htm", "<html><body>Secret</body></html>");
  Write("elsewhere/page.htm", LinksPage("Away", {"http://zarn_tml/print(\"away\");"}));
  // Makes help/out/page.htm look like a path inside the help folder although it resolves to
  // elsewhere. The writes above come first because help must exist before a link can be made in
  // it.
  std::filesystem::create_symlink(folder + "/elsewhere", folder + "/help/out");
  struct Case {
    const char* page;  // relative to the folder
    const char* href;
    std::string location;  // afterwards; empty: unchanged
    const char* printed;
    std::vector<std::string> opened;
  };
  // Each row states all three possible effects, so a link that runs must also cause no other
  // effect. A refused link has an empty location, nothing printed and nothing opened.
  const Case cases[] = {
      {"help/start.htm", "http://zarn_app/help.htm", "file://" + folder + "/help/help.htm", "", {}},
      {"help/start.htm", "http://zarn_mmp/tool.htm", "file://" + folder + "/MetaModels/Plan/help/tool.htm", "", {}},
      {"help/start.htm", "http://zarn_tml/print(\"ran here\");//", "", "ran here", {}},
      {"help/start.htm", "http://zarn_app/../secret.htm", "", "", {}},
      {"help/start.htm", "http://zarn_app/out/page.htm", "", "", {}},
      {"help/start.htm", "http://zarn_app", "", "", {}},
      {"help/start.htm", "http://zarn_www/https://example.org/", "", "", {"https://example.org/"}},
      {"help/start.htm", "http://zarn_www/mailto:a@example.org", "", "", {"mailto:a@example.org"}},
      {"help/start.htm", "http://zarn_www/http://example.org/", "", "", {"http://example.org/"}},
      {"help/start.htm", "http://zarn_www/file:///bin/sh", "", "", {}},
      {"help/start.htm", "http://zarn_www//usr/bin/xterm", "", "", {}},
      {"help/start.htm", "http://zarn_zzz/x", "", "", {}},
      // The prefix in the middle: an ordinary web link, which the desktop opens.
      {"help/start.htm", "http://example.org/?u=http://zarn_tml/print(1);", "", "",
       {"http://example.org/?u=http://zarn_tml/print(1);"}},
      // Pages outside the help folders, also through a link out of it.
      {"elsewhere/start.htm", "http://zarn_tml/print(\"outside\");", "", "", {}},
      {"elsewhere/start.htm", "http://zarn_app/help.htm", "", "", {}},
      {"elsewhere/start.htm", "http://zarn_www/https://example.org/", "", "", {}},
      {"help/out/start.htm", "http://zarn_tml/print(\"linked\");", "", "", {}},
  };
  for (const Case& c : cases) {
    // Output and opened addresses pile up across rows; without clearing, "ran here" from the third
    // row would be counted against the fourth.
    out.text.clear();
    shell.opened.clear();
    // Rows that share a page rewrite the same file, so the URL often stays the same while the
    // content changes.
    CMxHtmlTextView* view = ShowPage(c.page, {c.href});
    ASSERT_NE(view, nullptr);
    // Taken after the page is shown and before the click, as the reference for rows whose location
    // must not change.
    const std::string before = view->GetLocationUrl();
    ASSERT_TRUE(ClickLink(*view, "link1")) << c.href;
    EXPECT_EQ(view->GetLocationUrl(), c.location.empty() ? before : c.location) << c.href;
    EXPECT_EQ(Printed(), c.printed) << c.href;
    EXPECT_EQ(shell.opened, c.opened) << c.href;
    // Links on help pages run without a question and refused ones fail silently, unlike the built
    // page in the next test.
    EXPECT_TRUE(ui.boxes.empty()) << c.href;
  }
}

TEST_F(HtmlTextViewTest, ABuiltPagesScriptRunsOnlyWhenTheUserSaysYes) {
  Fields(box).SetBody("<a href='http://zarn_tml/print(\"yes\");'>run</a>");
  CMxHtmlTextView* view = Show(box);
  ASSERT_NE(view, nullptr);
  // The answer is laid ready before the click, because the question is asked while ClickLink is
  // still running.
  ui.Answer(IDNO);
  ASSERT_TRUE(ClickLink(*view, "run"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  // MB_DEFBUTTON2 makes No the default, so a careless Enter does not run the script. The text must
  // name the object and quote the script.
  EXPECT_EQ(ui.boxes[0].style, unsigned{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
  EXPECT_NE(ui.boxes[0].text.find("\"Notes\""), std::string::npos) << ui.boxes[0].text;
  EXPECT_NE(ui.boxes[0].text.find("print(\"yes\");"), std::string::npos) << ui.boxes[0].text;
  EXPECT_EQ(out.text, "");
  ui.Answer(IDYES);
  ASSERT_TRUE(ClickLink(*view, "run"));
  // The second click asks again: the earlier No was not remembered.
  EXPECT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(Printed(), "yes");
}

// The path walked is one, two by the link, one by bck, two by forward, one by home and two by
// back. File names are checked at each step, so a step that reloads instead of moving is noticed.
TEST_F(HtmlTextViewTest, BackAndCloseLinksAndTheBrowserButtons) {
  Write("help/two.htm", LinksPage("Two", {"http://zarn_bck/", "http://zarn_cls/"}));
  CMxHtmlTextView* view = ShowPage("help/one.htm", {"two.htm"});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsBackEnabled());
  const std::string one = view->GetLocationUrl();
  ASSERT_TRUE(ClickLink(*view, "link1"));
  EXPECT_EQ(view->GetLocationUrl(), "file://" + folder + "/help/two.htm") << "a relative link";
  ASSERT_TRUE(ClickLink(*view, "link1"));
  EXPECT_EQ(view->GetLocationUrl(), one) << "bck";
  // Forward can work only because the bck link moved back in the history instead of adding page
  // one as a new entry.
  ASSERT_TRUE(main.Commands().Execute(ID_BROWSER_FORWARD));
  EXPECT_EQ(view->GetLocationUrl(), "file://" + folder + "/help/two.htm");
  ASSERT_TRUE(main.Commands().Execute(ID_BROWSER_HOME));
  EXPECT_EQ(view->GetLocationUrl(), one) << "the object's URL";
  // Home counts as a step of its own: back from it leads to page two, which was shown before it.
  ASSERT_TRUE(main.Commands().Execute(ID_BROWSER_BACK));
  EXPECT_EQ(view->GetLocationUrl(), "file://" + folder + "/help/two.htm");

  // A QPointer turns null when its frame is deleted, so it can be tested after the close, when
  // view may no longer be used.
  QPointer<CzARNWin32ChildFrame> frame = view->GetParentFrame();
  ASSERT_TRUE(ClickLink(*view, "link2"));
  // Objects given to deleteLater go when this event is delivered, which ordinary event processing
  // at the same loop level does not do; the test therefore sends it explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull()) << "cls";
}

// Takes every command and keeps its id.
class CommandRecorder final : public ICommandTarget {
 public:
  bool HandlesCommand(unsigned) const override { return true; }
  void OnCommand(unsigned id) override { ran.push_back(id); }
  std::vector<unsigned> ran;
};

TEST_F(HtmlTextViewTest, ProjectLinksPostTheirCommandsAndFinishClosesTheMainWindow) {
  CommandRecorder recorder;
  main.Commands().SetTrailingTargets({&recorder});
  CMxHtmlTextView* view =
      ShowPage("help/start.htm", {"http://zarn_new/", "http://zarn_ope/", "http://zarn_fin/"});
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ClickLink(*view, "link1"));
  ASSERT_TRUE(ClickLink(*view, "link2"));
  // The recorder accepts any id, so an exact match shows that both commands came once, in order,
  // with no others.
  EXPECT_EQ(recorder.ran, (std::vector<unsigned>{ID_FILE_NEW, ID_FILE_OPEN}));
  // Checked before the last click, so the window's disappearance can be put down to that link
  // alone.
  EXPECT_TRUE(main.isVisible());
  ASSERT_TRUE(ClickLink(*view, "link3"));
  EXPECT_FALSE(main.isVisible()) << "fin";
  // The router holds a pointer to recorder, which dies at the end of this body while main lives on
  // in the fixture.
  main.Commands().SetTrailingTargets({});
}

TEST_F(HtmlTextViewTest, ZoomStopsAtItsLimits) {
  CMxHtmlTextView* view = Show(box);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetZoomLevel(), 2);
  const qreal usual = view->Browser()->font().pointSizeF();
  // From level 2 the three steps give 3, 4 and 4 again: the last one is past the limit and changes
  // nothing.
  for (int i = 0; i < 3; ++i) main.Commands().Execute(ID_VIEW_ZOOM_IN);
  EXPECT_EQ(view->GetZoomLevel(), 4);
  EXPECT_FALSE(Enabled(*view, ID_VIEW_ZOOM_IN));
  EXPECT_GT(view->Browser()->font().pointSizeF(), usual);
  // One step more than needed: 4 goes to 3, 2, 1 and 0, and the fifth is ignored.
  for (int i = 0; i < 5; ++i) main.Commands().Execute(ID_VIEW_ZOOM_OUT);
  EXPECT_EQ(view->GetZoomLevel(), 0);
  EXPECT_FALSE(Enabled(*view, ID_VIEW_ZOOM_OUT));
  EXPECT_TRUE(Enabled(*view, ID_VIEW_ZOOM_IN));
  EXPECT_LT(view->Browser()->font().pointSizeF(), usual);
}

TEST_F(HtmlTextViewTest, CutAndPasteNeedAnEditableProjectCopyOnlySelectedText) {
  Fields(box).SetBody("<p>Some text</p>");
  CMxHtmlTextView* view = Show(box);
  ASSERT_NE(view, nullptr);
  struct Case {
    bool readOnly;
    bool selected;
    bool cut, copy, paste;
  };
  // Cut needs a selection and an editable project, copy just a selection, paste just an editable
  // project. The four rows cover every combination of the two conditions.
  const Case cases[] = {
      {false, false, false, false, true},
      {false, true, true, true, true},
      {true, true, false, true, false},
      {true, false, false, false, false},
  };
  for (const Case& c : cases) {
    dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(c.readOnly);
    // textCursor() returns a copy, so the cleared cursor has to be set back. Without this the
    // selection of the second row would still be there in a later one.
    QTextCursor cursor = view->Browser()->textCursor();
    cursor.clearSelection();
    view->Browser()->setTextCursor(cursor);
    if (c.selected) main.Commands().Execute(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Enabled(*view, ID_EDIT_CUT), c.cut) << c.readOnly << c.selected;
    EXPECT_EQ(Enabled(*view, ID_EDIT_COPY), c.copy) << c.readOnly << c.selected;
    EXPECT_EQ(Enabled(*view, ID_EDIT_PASTE), c.paste) << c.readOnly << c.selected;
  }
  // The last row leaves the project read-only.
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(false);
}

TEST_F(HtmlTextViewTest, ADeletedObjectsWindowGoesAtTheNextIdleAReloadedOnesAtOnce) {
  CInstance* help = document->FindHelpInstance();
  CMxHtmlTextView* view = Show(box);
  ASSERT_NE(view, nullptr);
  QPointer<CzARNWin32ChildFrame> frame = view->GetParentFrame();
  ASSERT_EQ(document->DeleteInstance(box, true), ERR_NONE);
  // The view object outlives its instance here: it is closed and has let go of the object, but its
  // pointer can still be used.
  EXPECT_TRUE(view->IsClosed());
  EXPECT_EQ(view->GetObject(), nullptr);
  EXPECT_EQ(frame->GetShownInstance(), nullptr);
  // Delivering pending deletions first shows that none has been asked for yet, not merely that one
  // is still waiting.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame.isNull()) << "kept until idle";
  document->IdleWork(1);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());

  // A checkpoint, a new text box, a checkpoint; undo brings back a project without it.
  document->IdleWork(3);
  CInstance* later = Add("Page", document->GetProjectRoot(), "Later");
  document->IdleWork(3);
  CMxHtmlTextView* laterView = Show(later);
  CMxHtmlTextView* helpView = Show(help);
  ASSERT_NE(laterView, nullptr);
  ASSERT_NE(helpView, nullptr);
  // The frames are watched from before the undo, because the reload may take laterView with it.
  QPointer<CzARNWin32ChildFrame> laterFrame = laterView->GetParentFrame();
  QPointer<CzARNWin32ChildFrame> helpFrame = helpView->GetParentFrame();
  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  // The frame still exists at this point, marked for deletion; it goes when the deferred event is
  // delivered below.
  EXPECT_TRUE(laterFrame->IsBeingDestroyed()) << "gone at the reload";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(laterFrame.isNull());
  ASSERT_FALSE(helpFrame.isNull());
  // help was fetched before the reload, so the comparison asks the document for its present
  // instance instead of using that old pointer.
  EXPECT_EQ(helpView->GetObject(), document->FindHelpInstance()) << "found again by its oid";
  EXPECT_EQ(helpFrame->GetShownInstance(), document->FindHelpInstance());
}

}  // namespace
}  // namespace zarn::testing
