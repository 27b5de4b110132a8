// The plug-in's debug assertion: it reports through the host's assertion
// function with the source name "components/zeb/<file>" and goes on.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBASSERT_H_
#define SOURCE_COMPONENTS_ZEB_ZEBASSERT_H_

namespace zeb {

// `file` is the compiler's path of the reporting source file.
void ReportAssertion(const char* message, const char* file, int line);

}  // namespace zeb

#define ZEB_ASSERT(condition, message)                                   \
  do {                                                                   \
    if (!(condition)) ::zeb::ReportAssertion(message, __FILE__, __LINE__); \
  } while (false)

#endif  // SOURCE_COMPONENTS_ZEB_ZEBASSERT_H_
