// ZQBasicTrackViewDelegate — what a clip view reports to its row cell. Every message is optional (empty
// bodies); basicTrackViewaDelete answers whether the cell took the deletion, and a clip whose cell does
// not removes itself from the view tree.
#pragma once

class ZQBasicTrackView;
class ZQDragView;

class ZQBasicTrackViewDelegate {
  public:
    virtual ~ZQBasicTrackViewDelegate() = default;
    // After every step of an edge trim of a box or main-track clip; the time is always 0.
    virtual void basicTrackViewasicTrackView(ZQBasicTrackView* /*view*/, double /*time*/) {}
    // A drag starts on the clip's handle (not while the clip is being edited).
    virtual void basicTrackViewasicDragimage(ZQBasicTrackView* /*view*/, ZQDragView* /*dragView*/) {}
    // The delete command reached a selected clip; true when the cell deletes it.
    virtual bool basicTrackViewaDelete(ZQBasicTrackView* /*view*/) { return false; }
};
