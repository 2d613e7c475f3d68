#pragma once
// The date labels below a chart's horizontal axis: upright in a small font, and thinned
// out to every n-th label when there are more than fit, so that charts over many days keep
// readable dates. Used by the history charts and the body check chart.
class QChart;

// Every horizontal axis of the chart: labels turned upright, 9 pixels high.
void uprightDateLabels(QChart* chart);
// Every horizontal category axis with more than `most` labels keeps only every n-th label
// (the others become distinct empty texts, so that the bars keep their places).
void thinDateLabels(QChart* chart, int most = 40);
