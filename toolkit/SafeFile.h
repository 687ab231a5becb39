#pragma once
// Writing a file into a folder where something may have been left at its name: the programs' covers
// and screenshots. The file is written whole under a temporary name of its own and then renamed over
// its name, so a reader never sees half of it and a link there is replaced, never followed.

#include <QByteArray>

namespace toolkit {

// Who may read a file written: the user alone (0600, the cache's covers), or whoever the user's umask
// lets read a file they make (0666 less the umask, as any file the user saves: the screenshots).
enum class FileAccess { UserOnly, AsUmaskAllows };

// Writes `bytes` as `name` in the folder open as the file descriptor `folder`, through a temporary file
// `<tempPrefix><random>` made there with O_CREAT|O_EXCL|O_NOFOLLOW. Returns 0, or the errno of the step
// that failed; the temporary file is gone either way.
int replaceFileAt(int folder, const QByteArray& name, const QByteArray& bytes, const QByteArray& tempPrefix,
                  FileAccess access = FileAccess::UserOnly);

}  // namespace toolkit
