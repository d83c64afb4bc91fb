// Forms for the view tests: a form window of given items, each made by the definitions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "forms/FormDefinitions.h"
#include "forms/FormItem.h"
#include "forms/FormWindow.h"
#include "script/ScriptValue.h"

namespace zarn::testing {

// One item of the form: its kind, name, box and definition properties.
struct ItemSpec {
  form_item_kind_t kind;
  const char* name;
  CRect box;
  std::vector<std::pair<const char*, CScriptValue>> settings;
  // The item's Text exchanged with the object's name both ways.
  bool exchanged = false;
};

// Fills form, of the design size, with the items; a failed step fails the test.
inline void BuildTestForm(CMetaModel& model, CFormWindow& form, const std::vector<ItemSpec>& items,
                          CSize size) {
  form.SetGeometry(0, 0, size.cx, size.cy);
  for (const ItemSpec& spec : items) {
    std::unique_ptr<CObject> item = FormItemDefinitions().CreateItem(model, spec.kind, spec.name);
    ASSERT_NE(item, nullptr) << spec.name;
    FormItemDefinitions().SetGeometry(*item, spec.box.left, spec.box.top, spec.box.Width(),
                                      spec.box.Height());
    for (const auto& [name, value] : spec.settings)
      ASSERT_TRUE(FormItemDefinitions().SetItemProperty(*item, name, value, nullptr)) << name;
    if (spec.exchanged) {
      auto* formItem = dynamic_cast<CFormItem*>(item.get());
      ASSERT_NE(formItem, nullptr);
      ASSERT_TRUE(formItem->SetToDX("Text", "name", nullptr, nullptr));
      ASSERT_TRUE(formItem->SetFromDX("Text", "name", nullptr, nullptr));
    }
    ASSERT_TRUE(FormItemDefinitions().AddChild(form, *item));
    item.release();
  }
}

}  // namespace zarn::testing
