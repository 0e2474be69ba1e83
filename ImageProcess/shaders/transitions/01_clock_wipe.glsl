// Clock wipe: a hard-edged hand turns once about the centre, starting along +y and turning toward -x;
// a pixel shows input 1 once its angle, measured that way as a fraction of a turn, is at most p.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 d = uv - 0.5;
    // atan runs from +x toward +y; shifting by a quarter turn starts the count at +y.
    float turn = fract((atan(d.y, d.x) - 0.5 * PI) / (2.0 * PI));
    fragColor = turn <= iProgress ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
