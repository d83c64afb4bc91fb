// CMetaLink: the meta type of LINK types. It keeps the link rules (which source types may be
// linked to which destination types, with a label), the line and end styles and the end
// defaults of new links; it answers whether a link may start at or join given types, and shows
// the rule boxes. Files: MetaLink.cpp (rules, boxes, operations), MetaLinkAccessors.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagram/DrawableKindSeams.h"
#include "diagram/MetaDrawable.h"

namespace zarn {

// The pen style of a link style word, by its lowest set bit of SOLID, DOT, DASH and DOT_DASH;
// no pen for none of them.
int LineStyleToPenStyle(int style);

class CMetaLink : public CMetaDrawable, public ILinkTypeDefinition {
 public:
  // A new link's point array holds at most this many points.
  static constexpr std::int32_t kDefaultMaxPoints = 32;

  CMetaLink(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable);

  // --- Rules. Rule i is (source i, destination i, label i); a none end stands for any type,
  // the label "-" for the destination's display name.

  // False, the three arrays as they were, when memory runs out.
  bool AddRule(CMetaType* source, CMetaType* destination, const char* label) override;
  std::size_t GetRuleCount() const { return link_.sources.size(); }
  bool MayStartAt(const CMetaType* source) const;
  bool MayLink(const CMetaType* source, const CMetaType* destination) const;

  // The rule boxes (Retry and Cancel): false when the user chose Cancel.
  bool ConfirmRecursive(const CMetaType* type) const;
  bool ReportStartRules(const CMetaType* source) const;
  bool ReportDestRules(const CMetaType* source) const;

  // --- Styles and the defaults of new links

  void SetStyles(int line, int sourceEnd, int destinationEnd) override;
  void GetStyles(int& line, int& sourceEnd, int& destinationEnd) const;
  bool GetEndDefault(LinkEnd end, LinkEndFlag flag) const;
  bool IsRecursive() const { return link_.recursive != 0; }
  std::int32_t GetMaxPoints() const { return link_.maxPoints; }
  std::int32_t GetLineWidth() const { return link_.lineWidth; }

  // --- Operations

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  // The link's ends, then the inherited resolution, whose result it returns.
  int ResolveReferences(CInstance* instance, int flags) override;
  bool ResolvesEveryInstance() const override { return true; }
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                           const CIntRect& rect) override;
  void DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) override;
  void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x, std::int32_t y) override;
  void AddInstanceExtent(CDrawable& drawable, CIntRect& rect) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  // The text a rule lists: its label, the destination's display name for "-", or
  // "<anything>" for "-" without a destination.
  std::string RuleText(std::size_t rule) const;
  static ILinkInstance* LinkOf(CInstance* instance);

  error_t AccessEndFlag(LinkEnd end, LinkEndFlag flag, CScriptValue& value, bool set,
                        CInstance* instance);
  error_t AccessSStick(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessDStick(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSRestrict(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessDRestrict(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessPoints(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSource(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessDest(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessEndPoint(LinkEnd end, bool wantX, CScriptValue& value, bool set,
                         CInstance* instance);
  error_t AccessXStart(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessYStart(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessXEnd(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessYEnd(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAnchor(LinkLabelAnchor anchor, bool wantX, CScriptValue& value, bool set,
                       CInstance* instance);
  error_t AccessXLabStart(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessYLabStart(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessXLabEnd(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessYLabEnd(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessXLabMid(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessYLabMid(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRecursive(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLineWidth(CScriptValue& value, bool set, CInstance* instance);

  // The fields in one record, so a derived type copies its parent's whole, rules included.
  struct LinkFields {
    std::vector<CMetaType*> sources;
    std::vector<CMetaType*> destinations;
    std::vector<std::string> labels;
    unsigned char recursive = 1;
    int lineStyle = 1;
    int sourceEndStyle = 1;
    int destinationEndStyle = 1;
    unsigned char sStick = 1;
    unsigned char dStick = 1;
    unsigned char sRestrict = 1;
    unsigned char dRestrict = 1;
    std::int32_t maxPoints = kDefaultMaxPoints;
    std::int32_t lineWidth = 0;
  };
  unsigned char& EndDefault(LinkEnd end, LinkEndFlag flag);
  LinkFields link_;
};

}  // namespace zarn
