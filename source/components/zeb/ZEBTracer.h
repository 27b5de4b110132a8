// Tracing of the export policy's events. The tracer the policy installs
// discards everything, and says so, so that nothing is formatted for it.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBTRACER_H_
#define SOURCE_COMPONENTS_ZEB_ZEBTRACER_H_

#include <cstdint>

class AbstractZEBTracer {
 public:
  virtual ~AbstractZEBTracer() = default;
  // A printf-style format; texts from documents go in as arguments, never as the format.
  virtual void Trace(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  virtual void Flush() = 0;

  // Whether traces are kept at all; callers skip building their arguments when not.
  bool Enabled() const { return fEnabled; }
  // Nested traces go one level deeper; the depth never falls below 0.
  void Indent() { ++fDepth; }
  void Outdent() {
    if (fDepth > 0) --fDepth;
  }
  uint32_t Depth() const { return fDepth; }

 protected:
  explicit AbstractZEBTracer(bool enabled) : fEnabled(enabled) {}

 private:
  uint32_t fDepth = 0;
  bool fEnabled;
};

class NullZEBTracer final : public AbstractZEBTracer {
 public:
  NullZEBTracer() : AbstractZEBTracer(false) {}
  void Trace(const char*, ...) override {}
  void Flush() override {}
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBTRACER_H_
