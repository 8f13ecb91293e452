/*
 * Builds a clip record from its link, with both counts at 0, and serialises it.
 */
#include "Assets/_Content/__Scripts/Prank.h"

#include "engine/json/JsonUtility.h"

namespace com::Brackenlow::Snortlock {

Prank::Prank(std::string link) : link(std::move(link)) {}

std::string Prank::ToJson() const { return engine::JsonUtility::ToJson(*this); }

}  // namespace com::Brackenlow::Snortlock
