#pragma once
// The per-user folders of the application (library, documents, caches), as the phone's
// search-path query gives them for the user domain. They lie below one user-domain root:
// the root set with SetUserDomainRoot, else $VANTU_USER_ROOT, else $HOME/.vantu. A leading
// "~" in the root is expanded. The folders are named, not created. Safe from any thread.
#include <string>

namespace Platform
{
enum SearchPathDirectoryKind
{
    kLibraryDirectory = 5,  // <root>/Library
    kDocumentDirectory = 9, // <root>/Documents
    kCachesDirectory = 13,  // <root>/Library/Caches
};

// The folder of a kind, or "" for any other kind or when no root can be found.
std::string GetSearchPathDirectory(int kind);
// Overrides the user-domain root; an empty root returns to the environment's.
void SetUserDomainRoot(const std::string& root);
} // namespace Platform
