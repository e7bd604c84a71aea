// The registry stores of one test: TORVIK_REGISTRY_DIR points into a scratch folder for
// the object's lifetime, and what it held before is put back afterwards.
#pragma once

#include <string>

#include "scoped_environment.h"
#include "scratch_folder.h"

namespace torvik::testing {

using kit::testing::ScopedEnvironment;

class RegistrySandbox {
public:
    RegistrySandbox() : folder_(), variable_("TORVIK_REGISTRY_DIR", folder_.Folder()) {}

    const kit::testing::ScratchFolder& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    std::string UserStore() const { return folder_.Read("user.reg"); }
    std::string MachineStore() const { return folder_.Read("system.reg"); }

private:
    kit::testing::ScratchFolder folder_;
    ScopedEnvironment variable_;
};

}  // namespace torvik::testing
