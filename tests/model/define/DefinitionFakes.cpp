// The stand-in layers of the definition operations' tests.
#include "DefinitionFakes.h"

#include <cstdio>

#include "model/MetaKind.h"
#include "platform/ProgramFolder.h"

namespace zarn::testing {
namespace {

// Unchecked downcast to a fake class. The caller has to know the object's real type, because a
// wrong one is undefined behaviour. Where a form may be either of the two form classes,
// GetFormName and ContainsItem ask dynamic_cast first.
template <class T>
T& As(CObject& object) {
  return static_cast<T&>(object);
}
// Const twin of the cast above, so that the query methods can read a fake without gaining write
// access to it.
template <class T>
const T& As(const CObject& object) {
  return static_cast<const T&>(object);
}

// Depth-first search by exact name: each child is compared before its own subtree, and the subtree
// before the next sibling. With Tabs > First > Name, a search for "Name" passes Tabs and First and
// then stops. The container's own name is not compared, and no match gives null.
const FakeFormItem* FindIn(const FakeFormItem& container, std::string_view name) {
  for (const auto& child : container.children) {
    if (child->name == name) return child.get();
    if (const FakeFormItem* found = FindIn(*child, name)) return found;
  }
  return nullptr;
}

// Looks for an address at any depth below the container. The pointer is compared but not
// dereferenced, so null or a handle of some other class simply gives false. The container itself
// is not tested, which is why a form does not count as one of its own items.
bool Holds(const FakeFormItem& container, const void* item) {
  for (const auto& child : container.children) {
    if (child.get() == item || Holds(*child, item)) return true;
  }
  return false;
}

// Overwrites whatever an earlier exchange left in the same slot. A null step becomes "(none)",
// which keeps a step that was not given apart from an empty one.
void Record(FakeExchange& exchange, const DataExchangeSpec& spec) {
  exchange.set = true;
  exchange.property = spec.property;
  exchange.path = spec.objectPath;
  exchange.step = spec.collectionStep != nullptr ? spec.collectionStep : "(none)";
  exchange.elementType = spec.elementType;
}

// Address search through bands nested at any depth; the pointer is compared only, so a handle that
// is no band gives false.
bool BandTreeHolds(const std::vector<std::unique_ptr<FakeBand>>& bands, const void* band) {
  for (const auto& each : bands) {
    if (each.get() == band || BandTreeHolds(each->children, band)) return true;
  }
  return false;
}

// Finds the band that directly holds the item. A band's own items are tried before its child
// bands, and the result is the holder itself, not the top-level band above it.
FakeBand* ItemBand(const std::vector<std::unique_ptr<FakeBand>>& bands, const void* item) {
  for (const auto& band : bands) {
    for (const auto& each : band->items) {
      if (each.get() == item) return band.get();
    }
    if (FakeBand* found = ItemBand(band->children, item)) return found;
  }
  return nullptr;
}

}  // namespace

// --- Forms ----------------------------------------------------------------------------------

std::unique_ptr<CObject> FakeForms::CreateFormWindow(CMetaModel&, const std::string& name) {
  // A window is a FakeFormItem too, so the item functions (search, geometry, text) work on the
  // root of the tree just as on its items.
  return std::make_unique<FakeFormItem>(name, FORM_ITEM_WINDOW);
}

std::unique_ptr<CObject> FakeForms::CreateDialogForm(standard_form_kind_t kind,
                                                     const std::string& name) {
  // A dialog form is a class of its own, unrelated to FakeFormItem; the dynamic_casts in this
  // layer depend on that difference.
  return std::make_unique<FakeDialogForm>(name, kind);
}

const std::string& FakeForms::GetFormName(const CObject& form) const {
  if (const auto* window = dynamic_cast<const FakeFormItem*>(&form)) return window->name;
  // Reached only when the form is no FakeFormItem, so the object has to be a dialog form.
  return As<FakeDialogForm>(form).name;
}

// The box already holds edges, converted by SetGeometry, so they are copied out without
// arithmetic.
void FakeForms::GetDesignBox(const CObject& form, int& left, int& top, int& right,
                             int& bottom) const {
  const auto& box = As<FakeFormItem>(form).box;
  left = box[0];
  top = box[1];
  right = box[2];
  bottom = box[3];
}

CObject* FakeForms::FindItem(const CObject& container, std::string_view name) const {
  // The search works on const items while the interface hands out a mutable one. Items are created
  // non-const, so removing the const here is well defined.
  return const_cast<FakeFormItem*>(FindIn(As<FakeFormItem>(container), name));
}

// For a dialog form the dynamic_cast gives null and the answer is false, so callers may ask this
// of both form classes.
bool FakeForms::ContainsItem(const CObject& container, const void* item) const {
  const auto* window = dynamic_cast<const FakeFormItem*>(&container);
  return window != nullptr && Holds(*window, item);
}

// Counts the items below the container, without the container itself. A form with a container Box
// that holds two items, plus one plain item beside it, gives (1 + 2) + 1 = 4.
int FakeForms::CountDescendants(const CObject& container) const {
  int count = 0;
  for (const auto& child : As<FakeFormItem>(container).children) {
    // The recursion enters only kinds that IsFormContainerKind accepts; children placed under
    // another kind would not be counted.
    count += 1 + (IsFormContainerKind(child->kind) ? CountDescendants(*child) : 0);
  }
  return count;
}

form_item_kind_t FakeForms::GetItemKind(const CObject& item) const {
  return As<FakeFormItem>(item).kind;
}

// The new item belongs to no tree yet; the caller owns it until AddChild takes it over.
std::unique_ptr<CObject> FakeForms::CreateItem(CMetaModel&, form_item_kind_t kind,
                                               const std::string& name) {
  return std::make_unique<FakeFormItem>(name, kind);
}

// Takes ownership: the raw pointer goes into a unique_ptr of the container. The caller must have
// released its own pointer, otherwise the item would be deleted twice.
bool FakeForms::AddChild(CObject& container, CObject& item) {
  As<FakeFormItem>(container).children.emplace_back(&As<FakeFormItem>(item));
  return true;
}

// Turns position and size into edges: x 10, y 20, width 100, height 30 are stored as 10, 20, 110,
// 50.
void FakeForms::SetGeometry(CObject& item, int x, int y, int width, int height) {
  auto& box = As<FakeFormItem>(item).box;
  box[0] = x;
  box[1] = y;
  box[2] = x + width;
  box[3] = y + height;
}

bool FakeForms::SetItemProperty(CObject& item, const char* name, const CScriptValue& value,
                                const CScriptValue*) {
  // The string_view compares the characters rather than the pointers. On a refusal the old text
  // stays as it was.
  if (std::string_view(name) != "Text" || !value.IsString()) return false;
  As<FakeFormItem>(item).text = value.GetString();
  return true;
}

// Each call fills one direction, so an exchange that goes both ways takes two calls.
bool FakeForms::SetItemExchange(CObject& item, bool toControl, const DataExchangeSpec& spec) {
  auto& formItem = As<FakeFormItem>(item);
  Record(toControl ? formItem.toControl : formItem.toObject, spec);
  return true;
}

error_t FakeForms::SetDialogFormProperty(CObject& form, const char* name,
                                         const CScriptValue& value, const CScriptValue*) {
  // The name is checked before the value, so a wrong name with a wrong value reports the name.
  if (std::string_view(name) != "OnOk") return ERR_INVALID_PROPERTY_NAME;
  if (!value.IsString()) return ERR_INVALID_PROPERTY_TYPE;
  As<FakeDialogForm>(form).onOk = value.GetString();
  return ERR_NONE;
}

bool FakeForms::SetDialogFormExchange(CObject& form, bool toForm, const DataExchangeSpec& spec) {
  auto& dialog = As<FakeDialogForm>(form);
  Record(toForm ? dialog.toForm : dialog.toObject, spec);
  return true;
}

// --- Reports --------------------------------------------------------------------------------

std::unique_ptr<CObject> FakeReports::CreateReport(const std::string& name) {
  return std::make_unique<FakeReport>(name);
}

const std::string& FakeReports::GetReportName(const CObject& report) const {
  return As<FakeReport>(report).name;
}

// Nested bands count as bands of the report, not just the top-level ones.
bool FakeReports::HasBand(const CObject& report, const void* band) const {
  return BandTreeHolds(As<FakeReport>(report).bands, band);
}

CObject* FakeReports::FindItemBand(const CObject& report, const void* item) const {
  return ItemBand(As<FakeReport>(report).bands, item);
}

band_kind_t FakeReports::GetBandKind(const CObject& band) const {
  return As<FakeBand>(band).kind;
}

// A null parent puts the band at the top level of the report. With a parent the report is not
// looked at, so the caller has to check that the parent belongs to it.
CObject* FakeReports::AddBand(CObject& report, band_kind_t kind, CObject* parent) {
  auto& bands = parent != nullptr ? As<FakeBand>(*parent).children : As<FakeReport>(report).bands;
  bands.push_back(std::make_unique<FakeBand>(kind));
  // This is the address of the band, not of the vector element, so the handle stays valid when the
  // vector grows.
  return bands.back().get();
}

// Accepts any item kind in any band; which kinds fit which bands is decided before this call.
CObject* FakeReports::AddItem(CObject& band, band_item_kind_t kind) {
  auto& items = As<FakeBand>(band).items;
  items.push_back(std::make_unique<FakeBandItem>(kind));
  return items.back().get();
}

bool FakeReports::SetBandProperty(CObject& band, const char* name, const CScriptValue& value) {
  // Checks the exact type, so another numeric type is refused as well and the old height stays.
  if (std::string_view(name) != "Height" || value.Type() != SV_INTEGER) return false;
  As<FakeBand>(band).height = value.GetInteger();
  return true;
}

bool FakeReports::SetBandItemProperty(CObject& item, const char* name,
                                      const CScriptValue& value) {
  if (std::string_view(name) != "Text" || !value.IsString()) return false;
  As<FakeBandItem>(item).text = value.GetString();
  return true;
}

// --- Shapes ---------------------------------------------------------------------------------

std::unique_ptr<CObject> FakeShapes::CreateShapeTable() {
  return std::make_unique<FakeShapeTable>();
}

// A name already in the table gives null and leaves the table unchanged, so FindShape has at most
// one match for a name.
CObject* FakeShapes::AddShape(CObject& table, const std::string& name, std::int32_t value) {
  if (FindShape(table, name) != nullptr) return nullptr;
  auto shape = std::make_unique<FakeShape>();
  shape->name = name;
  shape->value = value;
  auto& shapes = As<FakeShapeTable>(table).shapes;
  shapes.push_back(std::move(shape));
  // The local pointer was moved from and is empty by now, so the handle is read back from the
  // vector.
  return shapes.back().get();
}

CObject* FakeShapes::FindShape(const CObject& table, std::string_view name) const {
  for (const auto& shape : As<FakeShapeTable>(table).shapes) {
    if (shape->name == name) return shape.get();
  }
  return nullptr;
}

bool FakeShapes::HasShape(const CObject& table, const void* shape) const {
  for (const auto& each : As<FakeShapeTable>(table).shapes) {
    if (each.get() == shape) return true;
  }
  return false;
}

// Searches the parts of every shape in the table and returns the shape, not the part. Null means
// that no shape here owns it.
CObject* FakeShapes::FindSubShapeOwner(const CObject& table, const void* part) const {
  for (const auto& shape : As<FakeShapeTable>(table).shapes) {
    for (const auto& each : shape->parts) {
      if (each.get() == part) return shape.get();
    }
  }
  return nullptr;
}

// Names match exactly, including case. For an unknown name the output is left untouched.
bool FakeShapes::ParseShapeKind(std::string_view name, int& kind) const {
  const std::map<std::string_view, int> kinds = {{"RECT1", 1}, {"ELLIPSE", 11}, {"RBOX1", 16}};
  auto found = kinds.find(name);
  if (found == kinds.end()) return false;
  kind = found->second;
  return true;
}

// Combines a line name and a fill name into one number: "DASH" with "FILL" gives 8 | 0x10 = 0x18.
// If either name is unknown, the call fails and the style is not written.
bool FakeShapes::ParseShapeStyle(const char* line, const char* fill, int& style) const {
  const std::map<std::string_view, int> lines = {{"NONE", 0}, {"SOLID", 1}, {"DASH", 8}};
  const std::map<std::string_view, int> fills = {{"NONE", 0}, {"FILL", 0x10}};
  // A null name stands for "NONE", while an empty string is looked up as it is and refused.
  auto l = lines.find(line != nullptr ? line : "NONE");
  auto f = fills.find(fill != nullptr ? fill : "NONE");
  if (l == lines.end() || f == fills.end()) return false;
  // The line values stay below 0x10, the one fill bit, so neither half disturbs the other.
  style = l->second | f->second;
  return true;
}

// The image is kept as a plain pointer without ownership and may be null. Colours and style keep
// their defaults until their own setters are called.
CObject* FakeShapes::AddSubShape(CObject& shape, int kind, float xOffset, float yOffset,
                                 float widthRatio, float heightRatio, CObject* image) {
  auto part = std::make_unique<FakeSubShape>();
  part->kind = kind;
  part->xOffset = xOffset;
  part->yOffset = yOffset;
  part->widthRatio = widthRatio;
  part->heightRatio = heightRatio;
  part->image = image;
  auto& parts = As<FakeShape>(shape).parts;
  parts.push_back(std::move(part));
  return parts.back().get();
}

void FakeShapes::SetSubShapeColours(CObject& part, std::int32_t fill, std::int32_t line,
                                    CObject* pattern) {
  auto& subShape = As<FakeSubShape>(part);
  // The flag shows that colours were set even when both values are 0, which is also their default.
  subShape.coloured = true;
  subShape.fill = fill;
  subShape.line = line;
  subShape.pattern = pattern;
}

void FakeShapes::SetSubShapeStyle(CObject& part, int style) { As<FakeSubShape>(part).style = style; }

// --- Images ---------------------------------------------------------------------------------

std::unique_ptr<CObject> FakeImages::CreateNamedImage(const std::string& name) {
  // No file is read here; the format stays 0, 0, 0 until LoadNamedImage succeeds.
  auto image = std::make_unique<FakeImage>();
  image->name = name;
  return image;
}

const std::string& FakeImages::GetImageName(const CObject& image) const {
  return As<FakeImage>(image).name;
}

error_t FakeImages::LoadNamedImage(CObject& image, const std::string& folder) {
  // Counted before anything can fail, so the number is that of attempts, not of successes.
  ++loads;
  auto& fake = As<FakeImage>(image);
  // Folder and name are joined without a separator, so the folder has to end with one. The path is
  // stored before the file is opened and can therefore be inspected after a failed load too.
  fake.path = NormalizePath(folder + fake.name);
  std::FILE* file = std::fopen(fake.path.c_str(), "r");
  if (file == nullptr) return ERR_CANT_OPEN_FILE;
  // The result is the number of values read. A file with "32 16" gives 2 and so a format error,
  // with width and height already overwritten; an empty file gives EOF, which is not 3 either. The
  // file is closed before the result is judged, so both outcomes release it.
  const int read = std::fscanf(file, "%d %d %d", &fake.width, &fake.height, &fake.bitCount);
  std::fclose(file);
  return read == 3 ? ERR_NONE : ERR_BAD_IMAGE_FORMAT;
}

void FakeImages::GetImageFormat(const CObject& image, int& width, int& height,
                                int& bitCount) const {
  const auto& fake = As<FakeImage>(image);
  width = fake.width;
  height = fake.height;
  bitCount = fake.bitCount;
}

// The initial count is only recorded; the number of images held starts at 0 and grows through
// AddToImageList.
std::unique_ptr<CObject> FakeImages::CreateImageList(int width, int height, int bitCount,
                                                     int initialCount) {
  auto list = std::make_unique<FakeImageList>();
  list->width = width;
  list->height = height;
  list->bitCount = bitCount;
  list->initialCount = initialCount;
  return list;
}

void FakeImages::GetImageListFormat(const CObject& list, int& width, int& height,
                                    int& bitCount) const {
  const auto& fake = As<FakeImageList>(list);
  width = fake.width;
  height = fake.height;
  bitCount = fake.bitCount;
}

bool FakeImages::AddToImageList(CObject& list, const CObject& image, std::uint32_t maskColour) {
  auto& fake = As<FakeImageList>(list);
  // An image may be a strip of several cells: 48 wide in a list of width 16 adds 3. The division
  // drops a remainder, so 40 wide adds 2. The list's width must not be 0.
  fake.count += As<FakeImage>(image).width / fake.width;
  fake.masks.push_back(maskColour);
  return true;
}

// --- Drawable and link types ----------------------------------------------------------------

FakeDrawableType::FakeDrawableType(const std::string& name, CMetaType* parent, IMetaModel* model,
                                   CPropertyTable* table, int kind)
    : CMetaType(name, parent, model, table, kind) {}

void FakeDrawableType::GetGeometry(int& width, int& height, int& minWidth, int& minHeight,
                                   int& maxWidth, int& maxHeight) const {
  width = geometry[0];
  height = geometry[1];
  minWidth = geometry[2];
  minHeight = geometry[3];
  maxWidth = geometry[4];
  maxHeight = geometry[5];
}

void FakeDrawableType::SetGeometry(int width, int height, int minWidth, int minHeight,
                                   int maxWidth, int maxHeight) {
  // The order matches the one GetGeometry reads back; both have to change together.
  const int values[6] = {width, height, minWidth, minHeight, maxWidth, maxHeight};
  for (int i = 0; i < 6; ++i) geometry[i] = values[i];
}

// Hands LINK to the base in place of the default kind; the geometry defaults are inherited.
FakeLinkType::FakeLinkType(const std::string& name, CMetaType* parent, IMetaModel* model,
                           CPropertyTable* table)
    : FakeDrawableType(name, parent, model, table, LINK) {}

// Rules are appended without a check for duplicates. A null label becomes "-", which a test can
// tell from an empty one.
bool FakeLinkType::AddRule(CMetaType* source, CMetaType* destination, const char* label) {
  rules.push_back({source, destination, label != nullptr ? label : "-"});
  return true;
}

void FakeLinkType::SetStyles(int line, int sourceEnd, int destinationEnd) {
  styles[0] = line;
  styles[1] = sourceEnd;
  styles[2] = destinationEnd;
}

// --- Registration ---------------------------------------------------------------------------

DefinitionLayers::DefinitionLayers()
    : previousForms_(SetFormDefinitions(&forms)),
      previousReports_(SetReportDefinitions(&reports)),
      previousShapes_(SetShapeDefinitions(&shapes)),
      previousImages_(SetImageDefinitions(&images)) {}

// Runs before the members are destroyed, so the registered pointers are replaced while the fakes
// still exist. The handlers go back even if a test has registered something else meanwhile, such
// as null.
DefinitionLayers::~DefinitionLayers() {
  SetFormDefinitions(previousForms_);
  SetReportDefinitions(previousReports_);
  SetShapeDefinitions(previousShapes_);
  SetImageDefinitions(previousImages_);
}

// Static because it changes only the registry it is given; the four registered layers are not
// involved.
void DefinitionLayers::RegisterDrawableKinds(CMetaModelRegistry& registry) {
  registry.RegisterTypeFactory(NODE, MakeMetaType<FakeDrawableType>);
  registry.RegisterTypeFactory(LINK, MakeMetaType<FakeLinkType>);
}

}  // namespace zarn::testing
