.pragma library

// Plane vectors as {x, y}.

// The Euclidean distance of two points.
function distance(p1, p2) {
    var dx = p1.x - p2.x
    var dy = p1.y - p2.y
    return Math.sqrt(dx * dx + dy * dy)
}
