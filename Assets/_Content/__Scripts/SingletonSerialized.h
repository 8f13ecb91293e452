#pragma once
#include "Assets/_Content/__Scripts/Singleton.h"

namespace com::Brackenlow::Snortlock {

// The single-instance base for components whose authored settings need more than plain
// values. The engine's scene files already carry dictionaries and records for every
// component, so it stands on the same component base as Singleton.
template <class T>
class SingletonSerialized : public SingletonBase<T, engine::Component> {};

}  // namespace com::Brackenlow::Snortlock
