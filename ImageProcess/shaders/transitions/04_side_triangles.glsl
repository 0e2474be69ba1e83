// Side triangles: two triangles grow from the left and right edges, apex at distance p from the edge on
// the middle line, base on the edge from 0.5 - p to 0.5 + p; input 1 inside, slanted edges soft.
const float kSoftness = 0.005;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float fromMiddle = abs(uv.y - 0.5);
    // How far inside each triangle the point lies (negative outside).
    float left = p - (uv.x + fromMiddle);
    float right = p - (1.0 - uv.x + fromMiddle);
    // The soft band lies just outside the edges, so that the two triangles cover the picture at p = 1;
    // before they start there is nothing to soften.
    float inside = p > 0.0 ? smoothstep(-kSoftness, 0.0, max(left, right)) : 0.0;
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), inside);
}
