/*
 * Keeps one thread-local flag, which NativeConstructionMark's constructor sets and its destructor
 * clears, and which constructing_from_native reports.
 */
#include "lib/native_object.h"

namespace zelan::js {

namespace {
thread_local bool g_constructing_from_native = false;
}  // namespace

bool constructing_from_native() { return g_constructing_from_native; }

NativeConstructionMark::NativeConstructionMark() { g_constructing_from_native = true; }
NativeConstructionMark::~NativeConstructionMark() { g_constructing_from_native = false; }

}  // namespace zelan::js
