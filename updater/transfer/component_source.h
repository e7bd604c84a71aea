// Where the new copies of the components come from: one interface, one implementation
// per source (binaries database, FTP server, shared folder).
//
// Every source writes a component beside its place and puts it there only once it is
// complete: a server that dies or a disk that fills half-way leaves the old file as it
// was, and its version is then not recorded.
#pragma once

#include <string>

#include "run/progress_display.h"

namespace torvik {

struct ComponentJob {
    std::string code;     // Cod_Componente_Desktop, as text
    std::string name;     // the file name, relative to the application folder
    std::string version;  // the server's version
    std::string target;   // the component's path in the application folder
};

enum class FetchResult {
    InPlace,    // the new copy is in place: the version is recorded
    NotCopied,  // reported to the user; the version is not recorded and the run goes on
};

class ComponentSource {
public:
    virtual ~ComponentSource() = default;

    // Reads and checks what the source needs and connects. False when the run must not
    // start; the reason has been shown.
    virtual bool Prepare() = 0;
    // Brings the component's new copy into place, the progress following its bytes.
    // Throws UpdaterError when the run must end (its message goes into the run's error
    // box).
    virtual FetchResult Fetch(const ComponentJob& job, ProgressDisplay& progress) = 0;
};

}  // namespace torvik
