// What emscripten 3.1's libc++ lacks of the C++20 library the sources use,
// given to the files of the browser build that need it (-include); a newer libc++ that
// has it skips this.
#pragma once

#include <memory>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}
template <class T>
  requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
}  // namespace std
#endif
