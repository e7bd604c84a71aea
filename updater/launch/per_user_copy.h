// Per-user mode: every user runs the application from a private copy of the application
// folder, "Perfis/<user>/", made on the user's first run.
#pragma once

#include <string>

namespace torvik {

// The name of the user the updater runs as (the account database's entry of the
// effective user), at most 254 bytes; the user number when the account has no entry, so
// that two users never share a copy.
std::string Usuario_Windows();

// Copies the folder source into target. At top level, every file of source is copied
// into target (overwriting) and every sub-folder but "Perfis" and "temp" (letter case
// ignored) with Copia_Pasta; otherwise the whole of source goes with Copia_Pasta.
// Folder names may end with "/" or not. True when every copy was made.
bool Copia_Diretorio(const std::string& source, const std::string& target, bool topLevel);

// Copies the folder source, with everything in it, into the folder target (which gets
// target/<source's name>), overwriting files already there. Symbolic links are copied as
// links; sockets, pipes and devices are passed over. Throws UpdaterError
// "Diretório fonte não pode ficar em branco.", "Diretório destino não pode ficar em
// branco." or "Diretório fonte inexistente."; true when every copy was made.
bool Copia_Pasta(const std::string& source, const std::string& target);

}  // namespace torvik
