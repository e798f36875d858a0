import QtQuick 2.15
import Tessaro 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils

// The top-level motifs of the canvas and the tree, sorted as the canvas is set, with the manual
// order of the auto-arranged canvas: it keeps its arrangement, drops deleted motifs and puts new
// ones last.
MotifProxyModel {
    id: model

    property var _rememberedOrder: []

    sortType: CentralManager.motifsOrderField
    manualSort: CentralManager.autoArrangeMotifs
                && CentralManager.motifsOrderField === MotifProxyModel.NoSort

    function rearrange(motifId, canvasX, canvasY) {
        var order = manualSortOrder
        var ownIndex = order.indexOf(motifId)
        if (ownIndex < 0)
            return
        var positions = []
        for (var i = 0; i < order.length; ++i)
            positions.push(CentralManager.getAutoposition(i, order.length))
        var newIndex = canvasOrder.rearrangedIndex(positions, ownIndex, canvasX, canvasY)
        if (newIndex < 0)
            return
        Utils.moveInArray(order, ownIndex, newIndex)
        manualSortOrder = order
    }

    function _remember(order) {
        _rememberedOrder = order
        orderTimer.restart()
    }

    onRowsInserted: _remember(manualSortOrder)
    onRowsRemoved: _remember(manualSortOrder)
    onModelReset: _remember([])

    property MotifCanvasOrder _canvasOrder: MotifCanvasOrder {
        id: canvasOrder
    }

    property Timer _orderTimer: Timer {
        id: orderTimer

        interval: 100
        onTriggered: model.manualSortOrder = canvasOrder.keptOrder(model._rememberedOrder,
                                                                   model.currentSortOrder())
    }

    property Connections _requests: Connections {
        target: CentralManager

        function onRearrangeInManualSortRequested(motifId, canvasX, canvasY) {
            model.rearrange(motifId, canvasX, canvasY)
        }
    }
}
