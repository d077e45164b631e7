#pragma once
// The back key, the menu key and the game keys for the layers that enabled the keypad. Layers of
// the running scene register on enter and unregister on exit; a key press goes to every registered
// delegate in order of registration. A delegate removed or destroyed while a key is being
// dispatched is not called afterwards; one added meanwhile first hears the next key. The
// Director owns the one instance and dispatches queued keys at the start of a frame.

#include <vector>

namespace engine {

class KeypadDispatcher;

// Keys that play the game beside the touch screen (desktop keyboard, game controller):
// the front end maps its devices to them; a screen answers them with the same operations
// that its touches call.
enum class GameKey { Left, Right, Action, Pause };

class KeypadDelegate {
public:
    KeypadDelegate() = default;
    KeypadDelegate(const KeypadDelegate&) = delete;
    KeypadDelegate& operator=(const KeypadDelegate&) = delete;
    virtual ~KeypadDelegate();

    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual void keyGameClicked(GameKey key) { (void)key; }
    // The app closes without asking (the window was closed, the process was told to
    // stop): do what confirming this screen's own quit question does before the game
    // ends (a screen that saves a guest's progress on a confirmed quit saves it here) and
    // return true. Never ask, never open a panel: the Director ends the game right after,
    // whatever the answer. The default does nothing and returns false, so the next
    // delegate is asked; a screen without a quit path of its own simply ends.
    virtual bool quitWithoutAsking() { return false; }

private:
    friend class KeypadDispatcher;
    KeypadDispatcher* m_keypadDispatcher = nullptr;
};

class KeypadDispatcher {
public:
    enum class Key { Back, Menu };

    KeypadDispatcher() = default;
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    // Adding a registered delegate again does nothing.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    std::size_t getDelegateCount() const { return m_delegates.size(); }

    void dispatch(Key key);
    void dispatch(GameKey key);
    // Asks the delegates in order of registration until one answers quitWithoutAsking()
    // with true; returns whether one did.
    bool dispatchQuit();

private:
    std::vector<KeypadDelegate*> m_delegates;
};

}  // namespace engine
