/*
 * Finds and loads the netCDF module as a shared library at most once per run, then checks that its
 * table version matches this build before handing the table out.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <sys/stat.h>
#include <string>

#include "netcdf/netcdf_module.h"
#include "text/program_folder.h"

namespace {

bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

const NetcdfModule* load(std::string& error) {
  const std::string folder = programFolder();
  const std::string beside = folder + kNetcdfModuleFile;
  const std::string installed = folder + "../lib/gridsifter/" + kNetcdfModuleFile;
  // The copy beside the program wins; the installed one is used only when it exists and no copy is
  // beside the program.
  const std::string& path = exists(beside) || !exists(installed) ? beside : installed;
  if (!exists(path)) {
    error = std::string("cannot load the netCDF module ") + kNetcdfModuleFile + ": it is neither beside the program (" +
            beside + ") nor in " + installed +
            "; copy it beside the program or install the program with cmake --install";
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = "cannot load the netCDF module " + path + ": " + (why != nullptr ? why : "unknown reason");
    return nullptr;
  }
  using Entry = const NetcdfModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kNetcdfModuleEntry));
  const NetcdfModule* const module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->tableVersion != kNetcdfModuleTableVersion) {
    error = "cannot load the netCDF module " + path + ": it belongs to another build of gridsifter";
    dlclose(handle);
    return nullptr;
  }
  // The module stays loaded for the rest of the run.
  return module;
}

}  // namespace

const NetcdfModule* loadNetcdfModule(std::string& error) {
  static std::string failure;
  // A function-local static runs load only on the first call; later calls get the same module or
  // the stored failure.
  static const NetcdfModule* const module = load(failure);
  if (module == nullptr) error = failure;
  return module;
}
