#pragma once
// ExItem: what every element of the layout editor carries beside its engine widget: its
// name and up to two resource paths (all empty at first), and the element kind stored as
// the node's user value. ExSprite, ExLabel, ExEditBox and ExControlButton derive from
// their widget and from this; the editor and the layout reader find the strings through
// it. createElement builds an element of a kind, the one way both of them do so.

#include <string>

namespace engine {
class Node;
}

class ExItem {
public:
    // The element kinds, stored as the node's user value.
    enum Type { kSprite = 1, kLabel = 2, kEdit = 3, kBtn = 4 };

    virtual ~ExItem() = default;
    virtual void setControlitemName(const std::string& name) { m_name = name; }
    virtual void setResPath1(const std::string& path) { m_resPath1 = path; }
    virtual void setResPath2(const std::string& path) { m_resPath2 = path; }
    virtual std::string getControlitemName() const { return m_name; }
    virtual std::string getResPath1() const { return m_resPath1; }
    virtual std::string getResPath2() const { return m_resPath2; }

    // A new (autoreleased) element of `type`, its strings and user value set:
    //   kSprite  an ExSprite of path1;
    //   kLabel   an ExLabel showing `text`;
    //   kEdit    a 100 x 40 ExEditBox on a scale-9 of path1, showing `text`;
    //   kBtn     an ExControlButton on scale-9s of path1 (normal) and path2 (highlighted,
    //            when given), as large as path1's picture.
    // Null (logged) for another type, or when a path it loads is unsafe or (for a sprite)
    // names no picture.
    static engine::Node* createElement(int type, const std::string& name, const std::string& path1,
                                       const std::string& path2, const std::string& text);

private:
    std::string m_name;
    std::string m_resPath1;
    std::string m_resPath2;
};
