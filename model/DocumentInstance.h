// Document instances: CDocumentInstance (the oid counter of a document tree and the state of a
// document window), projects and HTML text boxes. BLOB documents are in Blob.h.
#pragma once

#include <cstdint>
#include <string>

#include "model/Instance.h"
#include "model/KindInstanceSeams.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// An instance shown in a window of its own. The top document of a tree hands out the oids of
// every instance below it; nested documents keep a counter that is neither used nor stored.
class CDocumentInstance : public CInstance, public IDocumentRole, public IDocumentMenus {
 public:
  // home: the instance through which the open project was entered. The root menu and tool
  // palette are those of the type; the document starts in view mode.
  CDocumentInstance(CMetaType* metaType, CInstance* parent, CInstance* home,
                    IInstanceOwner* owner);
  ~CDocumentInstance() override;

  IDocumentRole* GetDocumentRole() override { return this; }

  // --- The oid counter

  std::uint32_t AllocateOid() override;
  std::uint32_t GetNextOid() const { return nextOid_; }
  void SetNextOid(std::uint32_t nextOid) { nextOid_ = nextOid; }

  // --- Window and change state

  CInstance* GetHomeDocument() const override { return home_; }
  void SetHomeDocument(CInstance* home) { home_ = home; }
  CMenuDef* GetRootMenu() const override { return rootMenu_; }
  CMenuDef* GetRootToolBar() const override { return rootToolBar_; }
  bool IsModified() const override { return modified_ != 0; }
  // This document's modified byte only; touched stays as it is.
  void SetModifiedFlag(bool modified) override { modified_ = modified ? 1 : 0; }
  bool IsTouched() const { return touched_ != 0; }
  void SetTouched(bool touched) override { touched_ = touched ? 1 : 0; }
  bool IsReadOnly() const override { return readOnly_ != 0; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly ? 1 : 0; }

  // The instance record, then next_oid (u32) for a top-level document only.
  void SerializeBinary(CDataStream& stream) override;
  // next_oid (every document), then the instance's body.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::uint32_t nextOid_ = 1;
  CInstance* home_;
  CMenuDef* rootMenu_ = nullptr;
  CMenuDef* rootToolBar_ = nullptr;
  unsigned char touched_ = 0;
  unsigned char modified_ = 0;
  unsigned char readOnly_ = 1;
};

// PROJECT: the root document of a project; nothing beyond the document part.
class CProject : public CDocumentInstance {
 public:
  using CDocumentInstance::CDocumentInstance;
};

// TEXTBOX: an HTML text document shown by the HTML text view, with its font, url, body, title
// and script, which start as the type's defaults.
class CTextBox : public CDocumentInstance, public ITextBoxFields {
 public:
  CTextBox(CMetaType* metaType, CInstance* parent, CInstance* home, IInstanceOwner* owner);
  ~CTextBox() override;

  const std::string& GetFont() const override { return font_; }
  const std::string& GetUrl() const override { return url_; }
  const std::string& GetBody() const override { return body_; }
  const std::string& GetTitle() const override { return title_; }
  const std::string& GetScript() const override { return script_; }
  void SetFont(const std::string& text) override { font_ = text; }
  void SetUrl(const std::string& text) override { url_ = text; }
  void SetBody(const std::string& text) override { body_ = text; }
  void SetTitle(const std::string& text) override { title_ = text; }
  void SetScript(const std::string& text) override { script_ = text; }

  // The document part, then font, url, body, title and script. Data older than 1.0.6 holds
  // the font, a skipped block and a skipped u32 instead, and the other four become empty.
  void SerializeBinary(CDataStream& stream) override;
  // font, url, body, title and script, then the document's.
  void SerializeXml(CXmlStream& stream) override;

 private:
  void ReadOldForm(CDataStream& stream);

  std::string font_;
  std::string url_;
  std::string script_;
  std::string body_;
  std::string title_;
};

// Fills the factory slots of PROJECT, TEXTBOX and BLOB.
void RegisterDocumentInstanceFactories();

}  // namespace zarn
