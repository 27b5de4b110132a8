/* libzip_peer: libzip's listing and extraction as one command each, a peer
 * for compare_peers.py. Built only where libzip is installed.
 *
 *   libzip_peer list FILE
 *   libzip_peer extract FILE FOLDER
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <zip.h>

/* Cuts the path at each slash after the first character and makes that prefix, so "out/a/b.txt"
   yields "out", then "out/a", while "b.txt" is left to the caller. The buffer must be writable;
   each slash is put back before returning. */
static int MakeParents(char* path) {
  for (char* p = strchr(path + 1, '/'); p; p = strchr(p + 1, '/')) {
    *p = '\0';
    /* Entries share folders, so one that already exists counts as success. */
    int failed = mkdir(path, 0777) != 0 && errno != EEXIST;
    *p = '/';
    if (failed) return -1;
  }
  return 0;
}

static int Extract(zip_t* archive, zip_int64_t count, const char* folder) {
  static char buffer[1 << 16];
  char path[4096];
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, i, 0);
    if (!name) return 1;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    if (MakeParents(path) != 0) return 1;
    size_t length = strlen(name);
    /* A name ending in a slash is a folder entry. Its final slash made MakeParents create the
       folder itself, so there is no file to write. */
    if (length > 0 && name[length - 1] == '/') continue;
    zip_file_t* entry = zip_fopen_index(archive, i, 0);
    FILE* out = fopen(path, "wb");
    if (!entry || !out) return 1;
    for (zip_int64_t n; (n = zip_fread(entry, buffer, sizeof buffer)) > 0;) {
      if (fwrite(buffer, 1, (size_t)n, out) != (size_t)n) return 1;
    }
    zip_fclose(entry);
    /* Buffered data may only reach the disk here, so a full disk can first show up in this result. */
    if (fclose(out) != 0) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[1], "list") != 0 && strcmp(argv[1], "extract") != 0) ||
      (strcmp(argv[1], "extract") == 0 && argc != 4)) {
    fprintf(stderr, "usage: libzip_peer list FILE | extract FILE FOLDER\n");
    return 2;
  }
  int error = 0;
  zip_t* archive = zip_open(argv[2], ZIP_RDONLY, &error);
  if (!archive) return 1;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  int status = 0;
  if (strcmp(argv[1], "list") == 0) {
    zip_int64_t listed = 0;
    /* Each comparison adds 0 or 1, so the total counts the names libzip could return. */
    for (zip_int64_t i = 0; i < count; ++i) listed += zip_get_name(archive, i, 0) != NULL;
    printf("%lld\n", (long long)listed);
  } else {
    if (mkdir(argv[3], 0777) != 0 && errno != EEXIST) return 1;
    status = Extract(archive, count, argv[3]);
  }
  zip_discard(archive);
  return status;
}
