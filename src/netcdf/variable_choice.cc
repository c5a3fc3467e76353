/*
 * Finds the variable of an open netCDF group that holds the index, and where its time, latitude
 * and longitude dimensions stand. chooseNcVariable reads the group's dimensions and variables into
 * local Dimension and Variable lists. Each dimension gets a role through ncAxisRole, from its
 * coordinate variable's attributes (read by ncTextAttribute) or from its name alone. The chosen
 * variable is the one named, or the single non-coordinate variable with all three roles, and it
 * must have exactly three dimensions, one of each role. Messages list what was found through
 * variableList and dimensionList.
 */
#include "netcdf/variable_choice.h"

#include <netcdf.h>

#include <cctype>
#include <vector>

#include "netcdf/nc_status.h"
#include "text/ascii.h"
#include "text/shown_text.h"

namespace {

bool oneOf(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

struct Dimension {
  int id = -1;
  std::string name;
  NcAxisRole role = NcAxisRole::None;
};

struct Variable {
  int id = -1;
  std::string name;
  std::vector<int> dims;
};

// Variables hold dimension ids; netCDF-4 numbers dimensions across groups, so an id is no index.
const Dimension& dimension(const std::vector<Dimension>& dims, int id) {
  // An id found in no entry yields a dimension named "?" with no role, so lists and role tests
  // still work on it.
  static const Dimension kUnknown{-1, "?", NcAxisRole::None};
  for (const Dimension& d : dims)
    if (d.id == id) return d;
  return kUnknown;
}

// Lists in messages name this many entries, then how many more there are.
constexpr size_t kListedEntries = 24;

// At most kListedEntries names are shown, so a variable of 30 dimensions lists 24 names and ", and
// 6 more".
std::string dimensionList(const Variable& v, const std::vector<Dimension>& dims) {
  std::string text = "(";
  for (size_t i = 0; i < v.dims.size() && i < kListedEntries; ++i)
    text += (i ? ", " : "") + shownText(dimension(dims, v.dims[i]).name);
  if (v.dims.size() > kListedEntries) text += ", and " + std::to_string(v.dims.size() - kListedEntries) + " more";
  return text + ")";
}

// "spei(time, lat, lon), time(time), ..."
std::string variableList(const std::vector<Variable>& vars, const std::vector<Dimension>& dims) {
  std::string text;
  for (size_t i = 0; i < vars.size() && i < kListedEntries; ++i)
    text += (text.empty() ? "" : ", ") + shownText(vars[i].name) + dimensionList(vars[i], dims);
  if (vars.size() > kListedEntries) text += ", and " + std::to_string(vars.size() - kListedEntries) + " more";
  return text.empty() ? "none" : text;
}

bool hasRole(const Variable& v, const std::vector<Dimension>& dims, NcAxisRole role) {
  for (int d : v.dims)
    if (dimension(dims, d).role == role) return true;
  return false;
}

bool isCoordinate(const Variable& v, const std::vector<Dimension>& dims) {
  // A coordinate variable has one dimension named like itself, e.g. lat(lat); lat(y) does not
  // count.
  return v.dims.size() == 1 && dimension(dims, v.dims[0]).name == v.name;
}

}  // namespace

NcAxisRole ncAxisRole(const std::string& name, const std::string& standardName, const std::string& units,
                      const std::string& axis) {
  // The first test that matches decides, in the order standard_name, units, axis, name. Case is
  // ignored in each, so units "Degrees_North" and axis "y" count.
  const std::string standard = lowerCase(standardName);
  if (standard == "latitude") return NcAxisRole::Latitude;
  if (standard == "longitude") return NcAxisRole::Longitude;
  if (standard == "time") return NcAxisRole::Time;
  // Another standard name (grid_latitude of a rotated pole, projection_y_coordinate) is no
  // geographic axis, whatever its name.
  if (!standard.empty()) return NcAxisRole::None;
  // Only an empty standard_name gets here. A variable with units "days since 1900-1-1" is Time
  // whatever its name, because any units containing " since " count without the date being parsed.
  const std::string u = lowerCase(units);
  if (oneOf(u, {"degrees_north", "degree_north", "degree_n", "degrees_n", "degreen", "degreesn"}))
    return NcAxisRole::Latitude;
  if (oneOf(u, {"degrees_east", "degree_east", "degree_e", "degrees_e", "degreee", "degreese"}))
    return NcAxisRole::Longitude;
  if (u.find(" since ") != std::string::npos) return NcAxisRole::Time;
  const std::string a = lowerCase(axis);
  if (a == "y") return NcAxisRole::Latitude;
  if (a == "x") return NcAxisRole::Longitude;
  if (a == "t") return NcAxisRole::Time;
  const std::string n = lowerCase(name);
  if (n == "lat" || n == "latitude") return NcAxisRole::Latitude;
  if (n == "lon" || n == "longitude") return NcAxisRole::Longitude;
  if (n == "time") return NcAxisRole::Time;
  return NcAxisRole::None;
}

std::string ncTextAttribute(int ncid, int varid, const char* name) {
  nc_type type;
  size_t length = 0;
  // A missing attribute or any failing call gives "", so callers treat it as absent.
  if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR) return "";
  // Trailing NULs are cut off so that a padded "latitude" compares equal to "latitude".
  if (type == NC_CHAR) {
    std::string text(length, '\0');
    if (length > 0 && nc_get_att_text(ncid, varid, name, text.data()) != NC_NOERR) return "";
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
  // A string attribute counts only when it holds exactly one string; the library's copy is freed
  // once it is in text.
  if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    if (nc_get_att_string(ncid, varid, name, &value) != NC_NOERR) return "";
    std::string text = value ? value : "";
    nc_free_string(1, &value);
    return text;
  }
  return "";
}

bool chooseNcVariable(int ncid, const std::string& wanted, const std::string& fileName, NcChosenVariable& out,
                      std::string& error) {
  const auto failed = [&](int status) {
    error = "reading " + shownPath(fileName) + ", its list of variables: " + ncStatusText(status);
    return false;
  };
  // Each inquiry runs only while status is NC_NOERR, so the first failure is the one reported.
  int dimCount = 0, varCount = 0, status = nc_inq_ndims(ncid, &dimCount);
  if (status == NC_NOERR) status = nc_inq_nvars(ncid, &varCount);
  if (status != NC_NOERR) return failed(status);

  std::vector<int> dimIds(static_cast<size_t>(dimCount));
  // include_parents 0 lists only this group's own dimensions.
  if (dimCount > 0 && (status = nc_inq_dimids(ncid, &dimCount, dimIds.data(), 0)) != NC_NOERR) return failed(status);
  std::vector<Dimension> dims(static_cast<size_t>(dimCount));
  for (size_t d = 0; d < dims.size(); ++d) {
    char name[NC_MAX_NAME + 1] = {};
    if ((status = nc_inq_dimname(ncid, dimIds[d], name)) != NC_NOERR) return failed(status);
    dims[d].id = dimIds[d];
    dims[d].name = name;
  }
  std::vector<Variable> vars(static_cast<size_t>(varCount));
  // Variable ids run from 0 to varCount - 1, so vars[v] has id v; the automatic choice below
  // relies on this to turn a candidate's id back into its entry in vars.
  for (int v = 0; v < varCount; ++v) {
    char name[NC_MAX_NAME + 1] = {};
    int ndims = 0;
    if ((status = nc_inq_varname(ncid, v, name)) != NC_NOERR || (status = nc_inq_varndims(ncid, v, &ndims)) != NC_NOERR)
      return failed(status);
    Variable& var = vars[static_cast<size_t>(v)];
    var.id = v;
    var.name = name;
    var.dims.resize(static_cast<size_t>(ndims));
    if (ndims > 0 && (status = nc_inq_vardimid(ncid, v, var.dims.data())) != NC_NOERR) return failed(status);
  }
  // A dimension's role comes from its coordinate variable, or from its name where it has none.
  for (Dimension& dim : dims) {
    // Without a coordinate variable only the name decides, e.g. a dimension "time" gives Time and
    // one named "t" gives None.
    int coordinate = -1;
    for (const Variable& v : vars)
      if (isCoordinate(v, dims) && v.dims[0] == dim.id) coordinate = v.id;
    dim.role = coordinate < 0
                   ? ncAxisRole(dim.name, "", "", "")
                   : ncAxisRole(dim.name, ncTextAttribute(ncid, coordinate, "standard_name"),
                                ncTextAttribute(ncid, coordinate, "units"), ncTextAttribute(ncid, coordinate, "axis"));
  }

  const auto hasAll = [&](const Variable& v) {
    return hasRole(v, dims, NcAxisRole::Time) && hasRole(v, dims, NcAxisRole::Latitude) &&
           hasRole(v, dims, NcAxisRole::Longitude);
  };
  const Variable* chosen = nullptr;
  // A named variable skips the search but must still have all three roles.
  if (!wanted.empty()) {
    for (const Variable& v : vars)
      if (v.name == wanted) chosen = &v;
    if (chosen == nullptr) {
      error = shownPath(fileName) + " has no variable " + shownText(wanted) +
              "; its variables: " + variableList(vars, dims);
      return false;
    }
    if (!hasAll(*chosen)) {
      error = "the variable " + shownText(wanted) + " of " + shownPath(fileName) + " has the dimensions " +
              dimensionList(*chosen, dims) + ", not a time, a latitude and a longitude dimension";
      return false;
    }
  } else {
    std::vector<Variable> candidates;
    for (const Variable& v : vars)
      if (!isCoordinate(v, dims) && hasAll(v)) candidates.push_back(v);
    if (candidates.empty()) {
      error = shownPath(fileName) +
              " has no variable with a time, a latitude and a longitude dimension; its variables: " +
              variableList(vars, dims);
      return false;
    }
    if (candidates.size() > 1) {
      error = shownPath(fileName) + " has several variables with a time, a latitude and a longitude dimension: " +
              variableList(candidates, dims) + "; name one with --var";
      return false;
    }
    // candidates holds copies, so the pointer is taken into vars instead, found by id.
    chosen = &vars[static_cast<size_t>(candidates[0].id)];
  }

  const auto role = [&](size_t i) { return dimension(dims, chosen->dims[i]).role; };
  const NcAxisRole roles[3] = {NcAxisRole::Time, NcAxisRole::Latitude, NcAxisRole::Longitude};
  // Each role must occur exactly once among exactly three dimensions. A variable (lat, lon, time)
  // gives axisAt {2, 0, 1}, while (time, lat, lat) fails on Longitude.
  bool each = chosen->dims.size() == 3;
  for (int axis = 0; axis < 3 && each; ++axis) {
    int found = 0;
    for (size_t i = 0; i < 3; ++i) {
      if (role(i) != roles[axis]) continue;
      out.axisAt[axis] = static_cast<int>(i);
      ++found;
    }
    each = found == 1;
  }
  if (!each) {
    error = "the variable " + shownText(chosen->name) + " of " + shownPath(fileName) + " has the dimensions " +
            dimensionList(*chosen, dims) +
            "; a time, a latitude and a longitude dimension are read, each once and no other";
    return false;
  }
  out.varid = chosen->id;
  out.name = chosen->name;
  // The dimension ids are read through axisAt, e.g. for (lat, lon, time) timeDim is the id of the
  // third dimension.
  out.timeDim = chosen->dims[static_cast<size_t>(out.axisAt[0])];
  out.latDim = chosen->dims[static_cast<size_t>(out.axisAt[1])];
  out.lonDim = chosen->dims[static_cast<size_t>(out.axisAt[2])];
  return true;
}
