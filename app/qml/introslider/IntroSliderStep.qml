import QtQuick 2.15

// One step of the introduction: the overlay image (relative to the introduction's folder), its
// heading and its description.
QtObject {
    property string overlayImage: ""
    property string heading: ""
    property string description: ""
}
