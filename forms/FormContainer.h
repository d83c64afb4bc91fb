// CFormContainer: a form item that holds others (the form window, a canvas, a sheet), with its
// child list and the building of an open form's windows and node tree. CFormCanvas and
// CFormSheet add nothing to it; a sheet is a page of its canvas's tab bar.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/FormItem.h"

namespace zarn {

class CFormContainerNode;

// Control ids of an open form: the form window's counter value, and the blocks the containers'
// windows take above the counter.
inline constexpr int kFirstFormControlId = 0xC000;
inline constexpr int kTabControlIdOffset = 6144;
inline constexpr int kPlainContainerIdOffset = 7168;

class CFormContainer : public CFormItem {
 public:
  CFormContainer(CMetaModel* owner, std::string name, form_item_kind_t kind);
  ~CFormContainer() override;

  // Appends item, which this container then owns, with the container's Visible; a sheet after
  // the first starts hidden. False, item not taken, when memory runs out.
  bool AddChild(std::unique_ptr<CFormItem>& item);
  // item is a child or lies below a child container.
  bool Contains(const void* item) const;
  // Every leaf child counts 1, every child container 1 plus its own count.
  int CountDescendants() const;
  // Depth first over the children in list order, byte for byte. index, when given, goes up by
  // one for every child passed over, before its own children are searched.
  CFormItem* FindByName(std::string_view name, int* index = nullptr) const;
  // A direct child is an ENTRY.
  bool HasEntry() const;
  void DeleteChildren();
  int GetSheetCount() const { return sheetCount_; }
  const std::vector<std::unique_ptr<CFormItem>>& GetChildren() const { return children_; }

  // Makes this container's window and its children's controls in view, ids from idCounter,
  // placed from origin, and their nodes. The form window makes the root node (node out);
  // another container appends its node to node. False on any failure: the caller deletes the
  // root, which holds what was built.
  bool CreateWindows(IControlHost& view, int& idCounter, CPoint origin,
                     CFormContainerNode*& node);

 private:
  // This container's own node: the form view for the form window, else its new window.
  std::unique_ptr<CFormContainerNode> MakeNode(IControlHost& view, int id, CPoint origin);

  int sheetCount_ = 0;
  std::vector<std::unique_ptr<CFormItem>> children_;
};

class CFormCanvas final : public CFormContainer {
 public:
  CFormCanvas(CMetaModel* owner, std::string name)
      : CFormContainer(owner, std::move(name), FORM_ITEM_CANVAS) {}
};

class CFormSheet final : public CFormContainer {
 public:
  CFormSheet(CMetaModel* owner, std::string name)
      : CFormContainer(owner, std::move(name), FORM_ITEM_SHEET) {}
};

}  // namespace zarn
