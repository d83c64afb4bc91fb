// The Rescale Selection dialog without its widgets: the selection's current size, the new size
// that the user enters in centimetres or printed pages (the aspect ratio always kept), its
// limits, and what each edit and button does. Sizes are in model units (0.1 mm).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zarn {

// Dialog resource 181 and its controls; the dialog's widgets carry these ids.
enum : int {
  kRescaleDialogId = 181,
  kRescaleXAxisId = 1009,          // new width, in "Scale Amount"
  kRescaleYAxisId = 1010,          // new height
  kRescaleCurrentWidthId = 1013,   // in "Current Size"
  kRescaleCurrentHeightId = 1014,
  kRescaleCmId = 1015,             // the "Units" radio buttons
  kRescalePagesId = 1016,
};

// The edits that show the sizes, as the dialog implements them.
class IRescaleFields {
 public:
  virtual ~IRescaleFields() = default;
  // Writes an edit's text; the change notification that this causes is not the user's.
  virtual void SetFieldText(int id, const std::string& text) = 0;
};

class CRescaleSelection {
 public:
  enum Axis { kWidth = 0, kHeight = 1 };

  // The selection's extent and the printable page size (0 when unknown). "Pages" is the unit
  // when both page sizes are known.
  CRescaleSelection(std::uint32_t current_width, std::uint32_t current_height,
                    std::uint32_t page_width, std::uint32_t page_height);

  // Where the sizes are shown (not owned; null shows them nowhere).
  void SetFields(IRescaleFields* fields) { fields_ = fields; }

  // Whether "Pages" may be chosen, and whether it is.
  bool PagesAvailable() const { return page_[kWidth] != 0 && page_[kHeight] != 0; }
  bool InPages() const { return pages_; }
  // A unit button was clicked: every size is shown again in the chosen unit.
  void SetUnit(bool pages);

  // Writes all four sizes, each in its axis's unit.
  void ShowFields();
  // A given width becomes the new width and sets the height from it (shown in Y-Axis); a given
  // height then does the same the other way.
  void SetNewSize(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height);

  // The text of an axis edit changed (the user's change, never one that the dialog wrote).
  void AxisTextChanged(Axis axis, const std::string& text);
  // The axis edit lost the focus: its size is derived again from the other axis.
  void AxisLeft(Axis axis);
  // OK: false, after the stop box, while either new size is 0.
  bool Accept();

  std::uint32_t NewWidth() const { return new_[kWidth]; }
  std::uint32_t NewHeight() const { return new_[kHeight]; }
  std::uint32_t CurrentWidth() const { return current_[kWidth]; }
  std::uint32_t CurrentHeight() const { return current_[kHeight]; }
  std::uint32_t MaximumWidth() const { return maximum_[kWidth]; }
  std::uint32_t MaximumHeight() const { return maximum_[kHeight]; }
  // Model units per shown unit: the page's size in pages, else 100 (a centimetre).
  std::uint32_t Unit(Axis axis) const { return pages_ ? page_[axis] : 100; }

 private:
  void SetAxis(Axis axis, std::uint32_t size);
  void Show(int id, std::uint32_t size, Axis axis);

  std::uint32_t new_[2];
  std::uint32_t current_[2];
  std::uint32_t page_[2];
  std::uint32_t maximum_[2];
  bool pages_;
  IRescaleFields* fields_ = nullptr;
};

}  // namespace zarn
