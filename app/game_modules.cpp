// Anchors the game library so it always has at least one object file; game classes register
// themselves from their own files.
namespace ss {
void LinkGameModules() {}
}  // namespace ss
