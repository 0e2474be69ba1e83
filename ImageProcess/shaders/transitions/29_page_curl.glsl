// Page curl: input 0 rolls away as a page wrapped on a cylinder of radius 1 / (2 pi). The curl frame is
// the picture turned by -100 degrees and offset by (-0.801, 0.89) (back: +100 degrees, offset (0.985,
// 0.985)); the cylinder's axis lies at a = -0.16 + 1.66 p along its y and the page turns through 2 pi a.
// The back of the page is grey, the page shades input 1 beneath it and itself, and edges are smoothed
// over 2/512 with sharpness 3.
const float kMinAmount = -0.16;
const float kMaxAmount = 1.5;
const float kRadius = 1.0 / (2.0 * PI);
const float kEdgeScale = 512.0;
const float kSharpness = 3.0;
const float kTurn = 100.0 * PI / 180.0;

float amount;         // where the cylinder's axis lies
float cylinderAngle;  // how far the page has turned
mat3 toCurl;
mat3 fromCurl;
vec4 fromHere;        // the inputs at the pixel, read once for every part that shows them
vec4 toHere;

vec4 fromColor(vec2 uv) { return texture(iChannel[0], uv); }
vec4 toColor(vec2 uv) { return texture(iChannel[1], uv); }

bool inPicture(vec2 q) {
    return q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0;
}

// The picture point of the page that the cylinder carries to `point` after turning by `hitAngle`.
vec3 hitPoint(float hitAngle, vec3 point) {
    point.y = hitAngle / (2.0 * PI);
    return fromCurl * point;
}

// Blends `inner` toward `outer` within 2/512 of an edge; `distance` is negative beyond the edge.
vec4 antiAlias(vec4 inner, vec4 outer, float distance) {
    distance *= kEdgeScale;
    if (distance < 0.0) return outer;
    if (distance > 2.0) return inner;
    return mix(inner, outer, pow(1.0 - distance / 2.0, kSharpness));
}

float distanceToEdge(vec3 point) {
    float dx = point.x > 0.5 ? 1.0 - point.x : point.x;
    float dy = point.y > 0.5 ? 1.0 - point.y : point.y;
    if (point.x < 0.0) dx = -point.x;
    if (point.x > 1.0) dx = point.x - 1.0;
    if (point.y < 0.0) dy = -point.y;
    if (point.y > 1.0) dy = point.y - 1.0;
    if ((point.x < 0.0 || point.x > 1.0) && (point.y < 0.0 || point.y > 1.0)) return sqrt(dx * dx + dy * dy);
    return min(dx, dy);
}

// What shows through where the curled part of the page does not cover the point.
vec4 seeThrough(float yc, vec2 uv) {
    float hitAngle = PI - (acos(clamp(yc / kRadius, -1.0, 1.0)) - cylinderAngle);
    vec3 point = hitPoint(hitAngle, toCurl * vec3(uv, 1.0));
    if (yc <= 0.0 && !inPicture(point.xy)) return toHere;
    if (yc > 0.0) return fromHere;
    return antiAlias(fromColor(point.xy), toHere, distanceToEdge(point));
}

// `through`: seeThrough at the pixel.
vec4 seeThroughWithShadow(vec4 through, vec3 point) {
    float shadow = (1.0 - distanceToEdge(point) * 30.0) / 3.0;
    shadow = shadow < 0.0 ? 0.0 : shadow * amount;
    vec4 colour = through;
    colour.rgb -= shadow;
    return colour;
}

vec4 backside(float yc, vec3 point) {
    vec4 colour = fromColor(point.xy);
    float grey = (colour.r + colour.g + colour.b) / 15.0;
    grey += 0.8 * (0.5 + 0.5 * pow(1.0 - abs(yc / kRadius), 0.2));
    return vec4(vec3(grey), colour.a);
}

// Input 1 where the page has left it, darkened by the shadow of the roll.
vec4 behindSurface(vec2 uv, float yc, vec3 point) {
    yc = -2.0 * kRadius - yc;
    float hitAngle = (acos(clamp(yc / kRadius, -1.0, 1.0)) + cylinderAngle) - PI;
    point = hitPoint(hitAngle, point);
    float shadow = 0.0;
    if (yc < 0.0 && inPicture(point.xy) && (hitAngle < PI || amount > 0.5)) {
        shadow = 1.0 - distance(point.xy, vec2(0.5)) / 0.71;
        shadow *= pow(-yc / kRadius, 3.0) * 0.5;
    }
    return vec4(toHere.rgb - shadow, toHere.a);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    amount = iProgress * (kMaxAmount - kMinAmount) + kMinAmount;
    cylinderAngle = 2.0 * PI * amount;
    toCurl = mat3(cos(-kTurn), sin(-kTurn), 0.0, -sin(-kTurn), cos(-kTurn), 0.0, -0.801, 0.89, 1.0);
    fromCurl = mat3(cos(kTurn), sin(kTurn), 0.0, -sin(kTurn), cos(kTurn), 0.0, 0.985, 0.985, 1.0);

    fromHere = fromColor(uv);
    toHere = toColor(uv);

    vec3 point = toCurl * vec3(uv, 1.0);
    float yc = point.y - amount;  // distance from the cylinder's axis
    // What shows through the page's gaps, wherever on the cylinder they are: worked out once.
    vec4 through = seeThrough(yc, uv);
    if (yc < -kRadius) {
        fragColor = behindSurface(uv, yc, point);
        return;
    }
    if (yc > kRadius) {  // the flat part of the page
        fragColor = fromHere;
        return;
    }
    float hitAngle = (acos(clamp(yc / kRadius, -1.0, 1.0)) + cylinderAngle) - PI;
    float hitAngleMod = mod(hitAngle, 2.0 * PI);
    if ((hitAngleMod > PI && amount < 0.5) || (hitAngleMod > PI / 2.0 && amount < 0.0)) {
        fragColor = through;
        return;
    }
    point = hitPoint(hitAngle, point);
    if (!inPicture(point.xy)) {
        fragColor = seeThroughWithShadow(through, point);
        return;
    }
    // The back of the page on the cylinder; on its far half the silhouette lies over shaded input 1.
    vec4 colour = backside(yc, point);
    vec4 beyond;
    if (yc < 0.0) {
        float shadow = (1.0 - distance(point.xy, vec2(0.5)) / 0.71) * pow(-yc / kRadius, 3.0) * 0.5;
        beyond = vec4(toHere.rgb - shadow, toHere.a);
    } else {
        beyond = fromHere;
    }
    colour = antiAlias(colour, beyond, kRadius - abs(yc));
    fragColor = antiAlias(colour, seeThroughWithShadow(through, point), distanceToEdge(point));
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
