import QtQuick 2.15

// A grandchild circle, and the item dragged while a child is being reparented.
CircleMotifBase {
    level: 2
}
