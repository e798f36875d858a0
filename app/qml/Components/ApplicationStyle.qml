pragma Singleton
import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "Utils.js" as Utils

// The look of the interface: the colours of the dark and the light theme, sizes, fonts and the
// styles that documents give their controls. The theme follows CentralManager.darkTheme.
QtObject {
    id: style

    readonly property bool dark: CentralManager.darkTheme

    readonly property color main_color: dark ? "#3d3a35" : "#dadada"
    readonly property color main_color_opaque: "#35353d"
    readonly property color border_color: "darkgrey"
    readonly property color canvas_background_color: dark ? "#0f1140" : "#dcdcff"
    readonly property color source_text_color: dark ? "#fefff5" : "#000000"
    readonly property color bar_background_color: dark ? "black" : "#dadada"
    readonly property color selected_tab: dark ? main_color : "#ffffff"
    readonly property color selected_tab_alternative: dark ? "black" : "#ffffff"
    readonly property color not_selected_tab: dark ? "#51515e" : "#e1e1ff"
    readonly property color not_selected_tab_alternative: dark ? "#1d1b19" : "#e1e1ff"
    readonly property color highlights_bar_color: dark ? "#070820" : "#d1d1d1ff"
    readonly property color memo_background_color: dark ? "#0a0c31" : "#e6e6ff"
    readonly property color default_text_color: dark ? "#facf6e" : "#130057"
    readonly property color source_background_color: dark ? "black" : "white"
    readonly property color listview_highlight_color: dark ? "#646464" : "#f0f0f0"
    readonly property color textfield_background_color: dark ? "#535361" : "#f0f0f0"
    readonly property color dialog_text_color: dark ? "#facf6e" : "#130057"
    readonly property color dialog_text_color_alternative: dark ? "#fefff5" : "#151515"
    readonly property color dialog_background_color: dark ? "#181a5f" : "#c8c8f0"
    readonly property color dialog_highlight_color: dark ? "#888888" : "#dddddd"
    readonly property color link_color: "#fc8f00"
    readonly property color orrange_button_color: "#fc8f00"
    readonly property color chat_own_background_color: "#aceefe"
    readonly property color chat_other_background_color: "#d1d1d1"
    readonly property color chat_own_text_color: dark ? chat_own_background_color : "#377f91"
    readonly property color chat_other_text_color: dark ? chat_other_background_color : "#636363"

    readonly property string source_text_font_family: "Lato"
    readonly property real default_margin: Units.dp(10)
    readonly property real default_dialog_margin: Units.dp(20)
    readonly property real dialog_text_font_size_small: Units.dp(13)
    readonly property real dialog_text_font_size: Units.dp(16)
    readonly property real dialog_header_font_size: Units.dp(28)
    readonly property real label_font_size: Units.dp(13)
    readonly property real scroll_bar_size: appHelper.isTouchEnabledDevice ? Units.dp(36) : Units.dp(13)

    property Component scroll_view_style: ScrollViewStyle {
        transientScrollBars: false
        handle: Rectangle {
            implicitWidth: style.scroll_bar_size
            implicitHeight: Math.max(Units.dp(50), style.scroll_bar_size)
            color: style.orrange_button_color
        }
        scrollBarBackground: Rectangle {
            implicitWidth: style.scroll_bar_size
            implicitHeight: style.scroll_bar_size
            color: "white"
            opacity: 0.6
        }
        corner: Rectangle {
            color: "white"
            opacity: 0.6
        }
        incrementControl: null
        decrementControl: null
    }

    property Component scroll_view_plain_style: ScrollViewStyle {
        transientScrollBars: true
        handle: null
        scrollBarBackground: null
        incrementControl: null
        decrementControl: null
    }

    property Component text_area: TextAreaStyle {
        textColor: style.default_text_color
        backgroundColor: style.textfield_background_color
        transientScrollBars: false
        handle: Rectangle {
            implicitWidth: style.scroll_bar_size
            implicitHeight: Math.max(Units.dp(50), style.scroll_bar_size)
            color: style.orrange_button_color
        }
        scrollBarBackground: Rectangle {
            implicitWidth: style.scroll_bar_size
            implicitHeight: style.scroll_bar_size
            color: style.bar_background_color
        }
        incrementControl: null
        decrementControl: null
    }

    property Component switch_style: SwitchStyle {
        groove: Image {
            width: Units.dp(50)
            height: Units.dp(24)
            source: Utils.iconSource(control.checked ? "switch_on_background"
                                                     : "switch_off_background", false)
        }
        handle: Image {
            width: Units.dp(24)
            height: Units.dp(24)
            source: Utils.iconSource("switch_handle", false)
        }
    }

    property Component progress_bar_style: ProgressBarStyle {
        background: Rectangle {
            implicitHeight: Units.dp(8)
            color: "white"
            opacity: 0.8
        }
        progress: Rectangle {
            color: style.orrange_button_color
        }
    }

    property Component check_box_style: CheckBoxStyle {
        indicator: Image {
            width: Units.dp(18)
            height: Units.dp(18)
            source: Utils.iconSource(control.checked ? "tickbox-ticked" : "tickbox-empty", false)
        }
    }

    property StackViewDelegate stack_view_delegate: StackViewDelegate {
        pushTransition: StackViewTransition {
            PropertyAnimation {
                target: enterItem
                property: "opacity"
                from: 0
                to: 1
            }
            PropertyAnimation {
                target: exitItem
                property: "opacity"
                from: 1
                to: 0
            }
        }
        function transitionFinished(properties) {
            properties.exitItem.opacity = 1
        }
    }
}
