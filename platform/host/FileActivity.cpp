#include "platform/host/FileActivity.h"

#include <utility>

namespace host {
namespace {

FileActivityObserver& Observer() {
  static FileActivityObserver observer;
  return observer;
}

}  // namespace

void SetFileActivityObserver(FileActivityObserver observer) { Observer() = std::move(observer); }

void NoteFileStreamOpened(const FVFile& file, bool writing) {
  if (Observer()) Observer()(file, writing);
}

}  // namespace host
