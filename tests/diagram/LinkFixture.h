// Links for tests: a stand-in LINK type whose scripts a test sets, and links made in the
// stand-in diagram with their points and ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DrawableFixture.h"
#include "diagram/Link.h"

namespace zarn::testing {

class LinkFixture : public DrawableFixture {
 protected:
  LinkFixture() : lineType(AddType("Line", LINK)) {}

  // A link in the diagram with points and ends (the diagram for none).
  CLink* AddLink(std::vector<CPoint> points, CInstance* source = nullptr,
                 CInstance* destination = nullptr) {
    auto* link = new CLink(&lineType, diagram.get(), &owner);
    diagram->AddTail(link);
    EXPECT_TRUE(link->SetPoints(points, source, destination));
    return link;
  }

  StandInDrawableType& lineType;
};

}  // namespace zarn::testing
