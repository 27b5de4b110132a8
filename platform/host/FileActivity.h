// Which files the host's file streams open: what the host's status line
// shows while long work goes on, and what its command line prints, one
// line per file. The observer is the host's own, set by its front end and
// kept across sessions; modules never see it.
#ifndef PLATFORM_HOST_FILEACTIVITY_H_
#define PLATFORM_HOST_FILEACTIVITY_H_

#include <functional>

#include "platform/host/Files.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

// Told of every file stream opened, after it opened; `writing` for a write stream.
using FileActivityObserver = std::function<void(const FVFile& file, bool writing)>;

// Replaces the observer; an empty one ends the notes.
void SetFileActivityObserver(FileActivityObserver observer);
void NoteFileStreamOpened(const FVFile& file, bool writing);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FILEACTIVITY_H_
