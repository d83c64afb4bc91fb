// CFormWindow: the root item of a user-defined form, with its window flags, the frame windows
// an open form lives in and the properties of that frame. The frames are the window layer's:
// it registers a factory at start-up, without which no form opens.
#pragma once

#include <cstdint>
#include <string>

#include "forms/FormContainer.h"

namespace zarn {

class CFormWindow;
class CInstance;
class IControlWindow;
class IDocumentView;

// Makes the frames of open forms. What they return is the form's view; null when the windows
// could not be made (none is left behind).
class IFormFrameFactory {
 public:
  virtual ~IFormFrameFactory() = default;
  virtual IDocumentView* CreateFrame(CFormWindow& form, CInstance* object, bool modal) = 0;
  virtual IDocumentView* CreateAsChild(CFormWindow& form, CInstance* object, const CRect& rect,
                                       IControlWindow& parent) = 0;
};

// Null until the window layer registers its factory; returns the previous one.
IFormFrameFactory* FormFrameFactory();
IFormFrameFactory* SetFormFrameFactory(IFormFrameFactory* factory);

class CFormWindow final : public CFormContainer {
 public:
  // The client size of a form whose design box has none.
  static constexpr int kDefaultWidth = 400;
  static constexpr int kDefaultHeight = 300;

  CFormWindow(CMetaModel* owner, std::string name);

  // The frame's style words from the flags and the border.
  void GetStyles(std::uint32_t& style, std::uint32_t& exStyle) const;
  // The form as a top-level window, or inside parent at rect; null for none.
  IDocumentView* CreateFrame(CInstance* object, bool modal);
  IDocumentView* CreateAsChild(CInstance* object, const CRect& rect, IControlWindow& parent);
  // Where a top-level frame's client area goes, on the screen: the design box, centred on the
  // main frame's MDI area when placed at 0,0 and kept on the screen; a box without a size
  // becomes the default size centred likewise.
  CRect PlaceFrame(const CRect& mdiArea, int screenHeight) const;

  // The window names below, every other to the common properties. Live, the node's control is
  // the form view and the window changed is its frame.
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

  bool IsResize() const { return resize_ != 0; }
  bool IsCaption() const { return caption_ != 0; }
  bool IsSysMenu() const { return sysMenu_ != 0; }
  bool IsMinMax() const { return minMax_ != 0; }
  bool IsHelp() const { return help_ != 0; }
  bool IsTop() const { return top_ != 0; }

 private:
  struct WindowRow;

  std::uint8_t resize_ = 0;
  std::uint8_t caption_ = 0;
  std::uint8_t sysMenu_ = 0;
  std::uint8_t minMax_ = 0;
  std::uint8_t help_ = 0;
  std::uint8_t top_ = 0;
};

}  // namespace zarn
