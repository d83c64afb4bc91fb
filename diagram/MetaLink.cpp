// LINK types: the rule arrays and their matching, the rule boxes, the styles, and the
// operations forwarded to the link instance.
#include "diagram/MetaLink.h"

#include <new>

#include "diagram/Drawable.h"
#include "model/KindInstanceSeams.h"
#include "platform/GdiObject.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// Decides which types a link type may join, words the boxes that explain a refusal, and passes
// painting, scaling and measuring on to the link instance. The rules lie in three parallel arrays,
// where one index is one rule and a null type stands for anything. AddRule fills them, MayStartAt
// and MayLink match against them, and the report methods list the same entries. The boxes show a
// type's pretty name, or its type name when that is empty.
const std::string& DisplayName(const CMetaType& type) {
  return type.GetPrettyName().empty() ? type.GetTypeName() : type.GetPrettyName();
}

std::string DisplayNameOrAnything(const CMetaType* type) {
  return type ? DisplayName(*type) : std::string("<anything>");
}

// An entry matches a type when it is none or names the type or one of its ancestors.
bool EntryMatches(const CMetaType* entry, const CMetaType* type) {
  return entry == nullptr || (type != nullptr && type->IsKindOf(entry));
}

// Unlike EntryMatches, this rejects a null entry, which lets callers treat rules that name a type
// apart from those that accept anything.
bool NamesTypeOrAncestor(const CMetaType* entry, const CMetaType* type) {
  return entry != nullptr && type != nullptr && type->IsKindOf(entry);
}

// Room for one more entry, grown in steps so that many rules stay linear.
template <typename T>
void MakeRoom(std::vector<T>& entries) {
  if (entries.size() == entries.capacity()) entries.reserve(entries.size() * 2 + 2);
}

bool AskRetry(const std::string& text) {
  // Every answer except cancel counts as a wish to retry, so true means try again.
  return AppMessageBox(text, MB_RETRYCANCEL | MB_ICONSTOP, BoxOwner::MainWindow) != IDCANCEL;
}

}  // namespace

// The lowest of the four bits wins when several are set: style 6 holds 2 and 4 and gives PS_DOT.
// With none of them set, as for 0 or 16, the pen draws nothing.
int LineStyleToPenStyle(int style) {
  if (style & 1) return PS_SOLID;
  if (style & 2) return PS_DOT;
  if (style & 4) return PS_DASH;
  if (style & 8) return PS_DASHDOT;
  return PS_NULL;
}

CMetaLink::CMetaLink(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, LINK) {
  // The parent's link data is copied, rules included, so a rule added to the parent later does not
  // reach this type. With no parent, or one that is no link type, link_ keeps its initial state.
  if (const auto* parent = dynamic_cast<const CMetaLink*>(parentType)) link_ = parent->link_;
}

// --- Rules ---------------------------------------------------------------------------------

bool CMetaLink::AddRule(CMetaType* source, CMetaType* destination, const char* label) {
  // Everything that can fail happens before the first append, so a failure leaves the three
  // arrays of equal length.
  try {
    // A null label becomes "-", which RuleText replaces with the destination's name. An empty
    // label is kept and hides the rule from the boxes, though it still matches.
    std::string text = label ? label : "-";
    MakeRoom(link_.sources);
    MakeRoom(link_.destinations);
    MakeRoom(link_.labels);
    link_.sources.push_back(source);
    link_.destinations.push_back(destination);
    link_.labels.push_back(std::move(text));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Null entries accept any source, even a null one, while a null source matches no entry that names
// a type. The order of the two passes does not affect the answer.
bool CMetaLink::MayStartAt(const CMetaType* source) const {
  for (const CMetaType* entry : link_.sources) {
    if (NamesTypeOrAncestor(entry, source)) return true;
  }
  for (const CMetaType* entry : link_.sources) {
    if (entry == nullptr) return true;
  }
  return false;
}

// Both ends must match within one rule: with A to B and C to D, a link from A to D is refused. A
// null destination is accepted only by rules whose destination is null.
bool CMetaLink::MayLink(const CMetaType* source, const CMetaType* destination) const {
  const std::size_t count = link_.sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (NamesTypeOrAncestor(link_.destinations[i], destination) &&
        EntryMatches(link_.sources[i], source))
      return true;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (link_.destinations[i] == nullptr && EntryMatches(link_.sources[i], source)) return true;
  }
  return false;
}

// The index is not checked, so it must be below the number of rules.
std::string CMetaLink::RuleText(std::size_t rule) const {
  if (link_.labels[rule] != "-") return link_.labels[rule];
  return DisplayNameOrAnything(link_.destinations[rule]);
}

// --- Rule boxes ----------------------------------------------------------------------------

bool CMetaLink::ConfirmRecursive(const CMetaType* type) const {
  return AskRetry("'" + DisplayName(*this) + "' can not be used as a recursive link on '" +
                  DisplayNameOrAnything(type) + "' objects\n");
}

bool CMetaLink::ReportStartRules(const CMetaType* source) const {
  std::string text = source ? "'" + DisplayName(*this) + "' can't start at '" +
                                  DisplayName(*source) + "' :\nmust link :\n"
                            : "'" + DisplayName(*this) + "' must link :         \n";
  // Every rule with a text is listed, not just those near the refused source, because the box
  // shows where the link could start instead.
  for (std::size_t i = 0; i < link_.sources.size(); ++i) {
    const std::string rule = RuleText(i);
    if (!rule.empty()) text += "\n" + DisplayNameOrAnything(link_.sources[i]) + " to " + rule;
  }
  return AskRetry(text);
}

bool CMetaLink::ReportDestRules(const CMetaType* source) const {
  std::string text = "'" + DisplayName(*this) + "' must link from '" +
                     DisplayNameOrAnything(source) + "' to:  \n";
  auto append = [&](std::size_t rule) {
    const std::string ruleText = RuleText(rule);
    if (!ruleText.empty()) text += "\n" + ruleText;
  };
  // Rules naming the source or an ancestor are listed first and those open to any source after
  // them. No rule appears twice, since an entry is either null or not.
  for (std::size_t i = 0; i < link_.sources.size(); ++i) {
    if (NamesTypeOrAncestor(link_.sources[i], source)) append(i);
  }
  for (std::size_t i = 0; i < link_.sources.size(); ++i) {
    if (link_.sources[i] == nullptr) append(i);
  }
  return AskRetry(text);
}

// --- Styles and defaults -------------------------------------------------------------------

void CMetaLink::SetStyles(int line, int sourceEnd, int destinationEnd) {
  link_.lineStyle = line;
  link_.sourceEndStyle = sourceEnd;
  link_.destinationEndStyle = destinationEnd;
}

void CMetaLink::GetStyles(int& line, int& sourceEnd, int& destinationEnd) const {
  line = link_.lineStyle;
  sourceEnd = link_.sourceEndStyle;
  destinationEnd = link_.destinationEndStyle;
}

namespace {

// The default byte of one end flag, for the const and the changing reader alike.
template <typename Fields>
auto& EndByte(Fields& fields, LinkEnd end, LinkEndFlag flag) {
  if (end == LinkEnd::kSource)
    return flag == LinkEndFlag::kStick ? fields.sStick : fields.sRestrict;
  return flag == LinkEndFlag::kStick ? fields.dStick : fields.dRestrict;
}

}  // namespace

// The reference points into link_, so writing through it changes the type's default directly.
unsigned char& CMetaLink::EndDefault(LinkEnd end, LinkEndFlag flag) {
  return EndByte(link_, end, flag);
}

bool CMetaLink::GetEndDefault(LinkEnd end, LinkEndFlag flag) const {
  return EndByte(link_, end, flag) != 0;
}

// --- Operations ----------------------------------------------------------------------------

ILinkInstance* CMetaLink::LinkOf(CInstance* instance) {
  // The result is null for an instance that is no link, and also for a null pointer, so callers
  // test it before use.
  return dynamic_cast<ILinkInstance*>(instance);
}

CInstance* CMetaLink::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

int CMetaLink::ResolveReferences(CInstance* instance, int flags) {
  // The link's ends are resolved before the base class does its part, which runs for every
  // instance, link or not.
  if (ILinkInstance* link = LinkOf(instance)) link->ResolveEnds(flags);
  return CMetaDrawable::ResolveReferences(instance, flags);
}

void CMetaLink::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                             std::int32_t dy) {
  // A drawable that is no link is skipped without falling back to the CMetaDrawable version; the
  // four operations below do the same.
  if (ILinkInstance* link = LinkOf(&drawable)) link->DrawLink(dc, zoom, dx, dy);
}

void CMetaLink::DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                                    const CIntRect& rect) {
  if (ILinkInstance* link = LinkOf(&drawable)) link->DrawLinkOutline(dc, zoom, rect);
}

void CMetaLink::DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) {
  if (ILinkInstance* link = LinkOf(&drawable)) link->DrawLinkSelection(dc, zoom, full);
}

void CMetaLink::ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x, std::int32_t y) {
  if (ILinkInstance* link = LinkOf(&drawable)) link->ScalePoints(zoom, x, y);
}

void CMetaLink::AddInstanceExtent(CDrawable& drawable, CIntRect& rect) {
  if (ILinkInstance* link = LinkOf(&drawable)) link->AddLinkExtent(rect);
}

}  // namespace zarn
