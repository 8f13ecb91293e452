#pragma once
#include <string>
#include <string_view>

namespace Tarn::CrossPromotion {

// A file name made from promotion-table text (titles and keys from the network) that cannot
// leave its folder: a name that is already safe is kept as it is; otherwise path separators,
// control characters and '%' are written as %XX (so two different texts never share a file),
// and a name too long for the file system is cut and ends in a hash of the whole text.
std::string PromoFileName(std::string_view name);

}  // namespace Tarn::CrossPromotion
