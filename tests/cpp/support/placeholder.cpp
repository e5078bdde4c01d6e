// Keeps the test-support library non-empty before any helper lands.
namespace zelan::testing_support {
int placeholder() { return 0; }
}  // namespace zelan::testing_support
