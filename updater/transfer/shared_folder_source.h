// Components from a shared folder: copied from the folder of the versions into the
// current working directory.
#pragma once

#include <functional>
#include <string>

#include "run/user_interaction.h"
#include "signing/signature_check.h"
#include "transfer/component_source.h"

namespace torvik {

class SharedFolderSource : public ComponentSource {
public:
    using ParameterReader = std::function<std::string(const std::string& name)>;

    // With a public key in policy, each component is checked against source folder +
    // name + ".sig" before it takes its place.
    SharedFolderSource(ParameterReader parameter, UserInteraction& user, signing::SignaturePolicy policy = {});

    // Reads the shared root and the folder of the versions under it, refusing the first
    // that is not set.
    bool Prepare() override;
    // Copies source folder + name over working directory + name (the destination is in
    // the working directory, which need not be the application folder). A copy that
    // fails hides the progress window and says so; the run goes on. A refused signature
    // is a copy not made, its reason added to the box.
    FetchResult Fetch(const ComponentJob& job, ProgressDisplay& progress) override;

    const std::string& SourceFolder() const { return folder_; }

private:
    ParameterReader parameter_;
    UserInteraction& user_;
    signing::SignaturePolicy policy_;
    std::string folder_;
};

}  // namespace torvik
