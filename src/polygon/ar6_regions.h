// The 46 land and land-ocean reference regions of the IPCC Sixth Assessment Report, built into the
// program: Iturbide et al. (2020), Earth System Science Data 12, 2959-2970,
// doi:10.5194/essd-12-2959-2020, under CC BY 4.0 (see data/ar6/README.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "polygon/shape.h"

// The credit the regions' licence asks for, for every file or text that uses them.
inline constexpr const char* kAr6Credit =
    "IPCC AR6 reference regions: Iturbide et al. (2020), Earth System Science Data 12, 2959-2970, "
    "doi:10.5194/essd-12-2959-2020 (CC BY 4.0)";

struct Ar6Region {
  std::string acronym;    // "NEU"
  std::string name;       // "N.Europe"
  std::string continent;  // "EUROPE"
  std::string kind;       // "Land" or "Land-Ocean"
  Shape shape;            // one polygon; RAR two, on both sides of the 180-degree meridian
};

// All 46 regions in their published order (GIC first, WAN last).
std::vector<Ar6Region> ar6Regions();

// The region of that acronym, letters of either case ("neu" finds NEU), or nullptr.
const Ar6Region* findAr6Region(const std::vector<Ar6Region>& regions, std::string_view acronym);

// "GIC, NWN, NEN, ..., WAN": every acronym, for messages that list the valid ones.
std::string ar6Acronyms(const std::vector<Ar6Region>& regions);

// The regions a list names: "all" (alone, either case) for all 46 in published order, or acronyms
// separated by commas (spaces around them ignored, letters of either case) in the order given. False
// with `error` for an empty list or item, an acronym named twice, or an unknown one ("unknown AR6
// region 'XYZ'; the regions are GIC, NWN, ..., WAN, or all").
bool selectAr6Regions(std::string_view list, std::vector<Ar6Region>& out, std::string& error);
