// Two boxes of a view fixture's diagram joined by a link: box a at the left, box b lower right,
// the link of four points from a's right edge to b's left edge with an arrowhead at b.
#pragma once

#include <memory>

#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "model/MetaKind.h"

namespace zarn::testing {

// The LINK type, made before the fixture's diagram and gone after it.
struct ArrowTypeHolder {
  std::unique_ptr<CMetaLink> arrowType;
};

template <class Fixture>
class LinkedBoxes : private ArrowTypeHolder, public Fixture {
 protected:
  LinkedBoxes() {
    arrowType = std::make_unique<CMetaLink>("Arrow", nullptr, this, this->TableOf(LINK));
    a = this->AddBox(nullptr, {700, 800, 1000, 1100});
    b = this->AddBox(nullptr, {1400, 1200, 1700, 1500});
    link = new CLink(arrowType.get(), this->diagram.get(), &this->owner);
    this->diagram->AddTail(link);
    EXPECT_TRUE(link->SetPoints({{1000, 950}, {1200, 950}, {1200, 1350}, {1400, 1350}}, a, b));
    link->AddDecorator(0, DECOR_ARROW, 60, 40, 0);
    link->Connect(a, b);
  }
  CMetaLink& ArrowType() { return *arrowType; }

  CDrawable* a = nullptr;
  CDrawable* b = nullptr;
  CLink* link = nullptr;
};

}  // namespace zarn::testing
