// graphics::LayerTreeLock — the one short lock over the state of every layer tree. Edits of layers (on the
// main thread) hold it exclusively for the length of one setter, snapshots (on render threads) hold it
// shared while they copy a tree; drawing then works on the copy without any lock. Both are re-entrant on the
// thread that holds the exclusive side.
//
// LayerTransaction holds the exclusive side over several edits, so that no snapshot sees them half done
// (the export re-laying out every stack layer, for example). Keep a transaction short and never wait for
// another thread inside it: render threads wait for it to end.
#pragma once

namespace graphics {

class LayerEditLock {
  public:
    LayerEditLock();
    ~LayerEditLock();
    LayerEditLock(const LayerEditLock&) = delete;
    LayerEditLock& operator=(const LayerEditLock&) = delete;
};

class LayerReadLock {
  public:
    LayerReadLock();
    ~LayerReadLock();
    LayerReadLock(const LayerReadLock&) = delete;
    LayerReadLock& operator=(const LayerReadLock&) = delete;

  private:
    bool locked_ = false;
};

// Groups edits so that snapshots see all of them or none. Same thread as the edits; may nest.
using LayerTransaction = LayerEditLock;

}  // namespace graphics
